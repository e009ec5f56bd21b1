// clsPlatformSpawn on POSIX: posix_spawn with the signal mask reset, a pipe
// for the child's errors, waitpid for its end.
#include "platform/clsPlatformSpawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// The cap is checked before each append of up to 4096 bytes. So the kept error text can reach
// 65535 + 4096 = 69631 bytes, and later output is read but dropped.
constexpr size_t MaxErrors = 65536;

}  // namespace

struct TChildProcess::TState {
  pid_t Pid = 0;
  int Err = -1;  // our end of the child's error pipe, -1 when none
  // When true the child leads its own process group, and Kill signals the whole group.
  bool OwnGroup = false;
};

// A child still running is released, so it is reaped in the background and not killed.
TChildProcess::~TChildProcess() {
  if (state_ && !ended_) Release();
  if (state_ && state_->Err >= 0) ::close(state_->Err);
  delete state_;
}

// posix_spawn does not search $PATH, so Argv[0] must be a path. The result is "" on success and
// otherwise a message.
std::string TChildProcess::Start(const std::vector<std::string>& Argv, const TSpawnOptions& Options) {
  assert(!state_ && "a child process object starts one program");
  if (Argv.empty()) return "没有要启动的程序";
  int err[2] = {-1, -1};
  // O_CLOEXEC keeps the read end out of the child. The write end reaches the child only through
  // dup2 onto descriptor 2, which is not close-on-exec.
  if (Options.ErrorsToUs && ::pipe2(err, O_CLOEXEC) != 0) return std::strerror(errno);
  // Copied because posix_spawn takes non-const char pointers.
  std::vector<std::string> args = Argv;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Our own threads block the stop signals; the child starts with none
  // blocked, as any program expects.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Input comes from /dev/null. Output goes to OutputFile (created 0600 and truncated) or to
  // /dev/null. Errors go to our pipe, or to the same place as the output.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (Options.OutputFile.empty()) posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addopen(&fa, 1, Options.OutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (Options.ErrorsToUs) posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  else
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGMASK;
  // A process group of 0 makes the child lead a new group whose id is its own pid. Detached (a new
  // session) applies only when OwnGroup is false.
  if (Options.OwnGroup) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  } else if (Options.Detached) {
    flags |= POSIX_SPAWN_SETSID;
  }
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // Our copy of the write end is closed so that reads see end-of-file once the child's copies are
  // closed.
  if (err[1] >= 0) ::close(err[1]);
  if (rc != 0) {
    if (err[0] >= 0) ::close(err[0]);
    return std::strerror(rc);
  }
  state_ = new TState{pid, err[0], Options.OwnGroup};
  return std::string();
}

// Polls waitpid with WNOHANG in slices of at most 50 ms, reading the error pipe between polls so a
// child that writes a lot does not stall on a full pipe. A 120 ms Wait gives slices of 50, 50 and
// 20. Returns true once the child has ended, and false on timeout or a waitpid error.
bool TChildProcess::WaitFor(std::chrono::milliseconds Wait) {
  if (!state_) return false;
  if (ended_) return true;
  const auto deadline = std::chrono::steady_clock::now() + Wait;
  int status = 0;
  for (;;) {
    const pid_t w = ::waitpid(state_->Pid, &status, WNOHANG);
    if (w == state_->Pid) {
      ended_ = true;
      break;
    }
    if (w < 0 && errno != EINTR) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    const int slice = static_cast<int>(std::min<long long>(left.count(), 50));
    if (state_->Err < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
      continue;
    }
    pollfd p{state_->Err, POLLIN, 0};
    if (::poll(&p, 1, slice) > 0) {
      char buf[4096];
      const ssize_t n = ::read(state_->Err, buf, sizeof buf);
      if (n > 0 && errors_.size() < MaxErrors) errors_.append(buf, static_cast<size_t>(n));
      // End-of-file: once the pipe is closed, plain sleeping replaces polling.
      if (n == 0) {
        ::close(state_->Err);
        state_->Err = -1;
      }
    }
  }
  // Whatever it wrote before it ended.
  if (state_->Err >= 0) {
    char buf[4096];
    ssize_t n;
    // O_NONBLOCK lets this drain stop at an empty pipe instead of waiting on anything that still
    // holds the write end.
    while (::fcntl(state_->Err, F_SETFL, O_NONBLOCK) == 0 && (n = ::read(state_->Err, buf, sizeof buf)) > 0)
      if (errors_.size() < MaxErrors) errors_.append(buf, static_cast<size_t>(n));
    ::close(state_->Err);
    state_->Err = -1;
  }
  exit_.Signalled = !WIFEXITED(status);
  // Code is the exit status, or the signal number when Signalled is true.
  exit_.Code = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
  return true;
}

void TChildProcess::Kill() {
  if (!state_ || ended_) return;
  ::kill(state_->OwnGroup ? -state_->Pid : state_->Pid, SIGKILL);
  int status = 0;
  while (::waitpid(state_->Pid, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  exit_.Signalled = !WIFEXITED(status);
  exit_.Code = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
}

void TChildProcess::Release() {
  if (!state_ || ended_) return;
  const pid_t pid = state_->Pid;
  const int fd = state_->Err;
  state_->Err = -1;
  ended_ = true;
  // A detached thread drains the pipe and reaps the child so it does not stay a zombie. This
  // object already counts the child as ended, but exit_ is left unset.
  std::thread([pid, fd] {
    char buf[4096];
    if (fd >= 0) {
      while (::read(fd, buf, sizeof buf) > 0) {
      }
      ::close(fd);
    }
    ::waitpid(pid, nullptr, 0);
  }).detach();
}

// Checks the effective user id, not the real one.
bool RunningAsRoot() { return ::geteuid() == 0; }
