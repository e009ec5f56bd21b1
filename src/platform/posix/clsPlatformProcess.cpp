// clsPlatformProcess (POSIX): process ids and liveness by signal 0, and the
// environment.
#include "platform/clsPlatformProcess.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

long PlatformProcessId() { return static_cast<long>(::getpid()); }

bool PlatformProcessAlive(long Pid) {
  if (Pid <= 0) return false;
  // Signal 0 only checks whether the process exists. EPERM means it exists but belongs to another
  // user, so any error except ESRCH counts as alive. A Pid of 0 or less is refused because kill
  // would then address process groups.
  return ::kill(static_cast<pid_t>(Pid), 0) == 0 || errno != ESRCH;
}

std::string PlatformEnv(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}

bool PlatformSetEnv(const char* Name, const std::string& Value) {
  // An empty Value removes the variable instead of setting it to "".
  return (Value.empty() ? ::unsetenv(Name) : ::setenv(Name, Value.c_str(), 1)) == 0;
}
