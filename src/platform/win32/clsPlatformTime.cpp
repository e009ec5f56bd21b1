// clsPlatformTime (win32 side): local time through the C runtime's
// thread-safe localtime_s.
#include "platform/clsPlatformTime.h"

bool PlatformLocalTime(std::time_t T, std::tm& Out) {
  std::tm t{};
  if (localtime_s(&t, &T) != 0) return false;
  Out = t;
  return true;
}
