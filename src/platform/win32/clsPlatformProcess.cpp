// clsPlatformProcess (Windows): process ids and liveness through process
// handles, and the environment in UTF-16.
#include "platform/clsPlatformProcess.h"

#include <windows.h>

#include <cstdlib>

#include "platform/win32/clsPlatformWide.h"

using namespace platform_win32;

long PlatformProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool PlatformProcessAlive(long Pid) {
  if (Pid <= 0) return false;
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(Pid));
  if (!h) return ::GetLastError() != ERROR_INVALID_PARAMETER;  // no such process: gone
  DWORD code = 0;
  const bool alive = !::GetExitCodeProcess(h, &code) || code == STILL_ACTIVE;
  ::CloseHandle(h);
  return alive;
}

std::string PlatformEnv(const char* Name) {
  const wchar_t* v = ::_wgetenv(Wide(Name).c_str());
  return v ? Utf8(v) : std::string();
}

bool PlatformSetEnv(const char* Name, const std::string& Value) {
  // An empty value removes the variable, as _wputenv_s does.
  return ::_wputenv_s(Wide(Name).c_str(), Wide(Value).c_str()) == 0;
}
