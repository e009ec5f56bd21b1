// clsPlatformTime (posix side): local time through the thread-safe localtime_r.
#include "platform/clsPlatformTime.h"

bool PlatformLocalTime(std::time_t T, std::tm& Out) {
  std::tm t{};
  if (!localtime_r(&T, &t)) return false;
  Out = t;
  return true;
}
