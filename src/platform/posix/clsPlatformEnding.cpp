// clsPlatformEnding on POSIX: SIGINT and SIGTERM blocked in every thread and
// taken with sigtimedwait by the waiting loop.
#include "platform/clsPlatformEnding.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace {

sigset_t& StopSignals() {
  static sigset_t set;
  return set;
}

}  // namespace

void CatchEndRequests() {
  sigset_t& set = StopSignals();
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool WaitForEndRequest(std::chrono::milliseconds Wait) {
  const auto ms = Wait.count() < 0 ? 0 : Wait.count();
  const timespec tick{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000 * 1000};
  return sigtimedwait(&StopSignals(), nullptr, &tick) > 0;
}

void RequestEnd() { ::kill(::getpid(), SIGTERM); }

void EndingFinished() {}
