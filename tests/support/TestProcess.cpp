// TestProcess: the POSIX side of the tests' system helpers, and their
// failing stand-ins where the system has no such calls.
#include "support/TestProcess.h"

#ifndef _WIN32

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool TestHasPosix() { return true; }

namespace {

// A child that runs Body, writes what it returns into the pipe, and then
// either waits for its end (Stay) or ends itself.
pid_t Fork(const std::function<std::string()>& Body, bool Stay, int& ReadFd) {
  int fds[2];
  // The pipe is made before the fork so parent and child share it. If the fork fails, both ends
  // are closed.
  if (::pipe(fds) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  if (child == 0) {
    ::close(fds[0]);
    // The child sends Body's text with a newline, which ReadLine stops at. _exit skips the
    // destructors and exit handlers inherited from the test process. A Stay child pauses until a
    // signal kills it.
    const std::string said = Body() + "\n";
    if (::write(fds[1], said.data(), said.size()) < 0) ::_exit(1);
    ::close(fds[1]);
    if (Stay)
      for (;;) ::pause();
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's copy of the write end is closed just above, so a read sees end of file once the
  // child's copy closes or the child dies.
  ReadFd = fds[0];
  return child;
}

std::string ReadLine(int Fd) {
  // Reads one byte at a time so it stops right after the newline, without waiting on a child that
  // stays alive.
  std::string text;
  char c;
  while (::read(Fd, &c, 1) == 1 && c != '\n') text += c;
  ::close(Fd);
  return text;
}

}  // namespace

long TestStartChild(const std::function<std::string()>& Body, std::string& Said) {
  int fd = -1;
  const pid_t child = Fork(Body, true, fd);
  if (child < 0) return -1;
  // Blocks until the child has written its line. The child is not reaped here, so the caller ends
  // it with TestKillChild.
  Said = ReadLine(fd);
  return child;
}

std::string TestRunChild(const std::function<std::string()>& Body) {
  int fd = -1;
  const pid_t child = Fork(Body, false, fd);
  if (child < 0) return std::string();
  std::string said;
  char buf[256];
  // Reads to end of file, then reaps the child. The one trailing newline Fork added is dropped,
  // and a child that died before writing gives "".
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

void TestKillChild(long Pid) {
  ::kill(static_cast<pid_t>(Pid), SIGKILL);
  // Reaping after SIGKILL leaves no zombie behind.
  int status = 0;
  ::waitpid(static_cast<pid_t>(Pid), &status, 0);
}

// _exit(137) is reached only if the signal did not end the process; 137 is the shell's 128 plus
// signal number 9.
void TestDieNow() {
  ::raise(SIGKILL);
  ::_exit(137);
}

long TestGoneProcessId() {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(0);
  // The child is reaped before its id is returned, so the id names no live process unless the
  // system has reused it.
  if (::waitpid(child, nullptr, 0) != child) return -1;
  return child;
}

long TestOtherLiveProcessId() { return static_cast<long>(::getppid()); }

bool TestSetMode(const std::string& Path, unsigned Mode) {
  return ::chmod(Path.c_str(), static_cast<mode_t>(Mode)) == 0;
}

unsigned TestModeOf(const std::string& Path) {
  struct stat st {};
  // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type bits,
  // so a regular file's 0100644 becomes 0644.
  return ::stat(Path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

bool TestSymlink(const std::string& Target, const std::string& Link) {
  return ::symlink(Target.c_str(), Link.c_str()) == 0;
}

bool TestLimitFileSize(unsigned long long Bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  // SIGXFSZ is ignored just above, so a write past the limit fails with EFBIG instead of killing
  // the process. The soft and hard limits are both set.
  const rlimit limit{static_cast<rlim_t>(Bytes), static_cast<rlim_t>(Bytes)};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool TestMountSmallDisk(const std::string& Folder, const char* Size) {
  const std::string options = std::string("size=") + Size;
  // The root check comes first, so other users never attempt the mount. The options read, for
  // example, size=192k.
  return ::geteuid() == 0 && ::mount("tmpfs", Folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

void TestUnmount(const std::string& Folder) { ::umount2(Folder.c_str(), MNT_DETACH); }

#else

#include <cstdlib>

// Without POSIX each helper reports failure, and TestDieNow still ends the process without running
// destructors.
bool TestHasPosix() { return false; }
long TestStartChild(const std::function<std::string()>&, std::string&) { return -1; }
std::string TestRunChild(const std::function<std::string()>&) { return std::string(); }
void TestKillChild(long) {}
void TestDieNow() { std::_Exit(137); }
long TestGoneProcessId() { return -1; }
long TestOtherLiveProcessId() { return -1; }
bool TestSetMode(const std::string&, unsigned) { return false; }
unsigned TestModeOf(const std::string&) { return 0; }
bool TestSymlink(const std::string&, const std::string&) { return false; }
bool TestLimitFileSize(unsigned long long) { return false; }
bool TestMountSmallDisk(const std::string&, const char*) { return false; }
void TestUnmount(const std::string&) {}

#endif
