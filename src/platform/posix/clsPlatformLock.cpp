// clsPlatformLock (POSIX): flock on lock files. A flock belongs to the open
// file, so two objects of one process conflict as two processes do.
#include "platform/clsPlatformLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/clsPlatformFolders.h"

namespace {

// Retries flock whenever a signal interrupts it.
int Flock(int Fd, int How) {
  int rc;
  do {
    rc = ::flock(Fd, How);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

TPlatformLockFile::~TPlatformLockFile() { Close(); }

bool TPlatformLockFile::Open(const std::string& Name) {
  Close();
  // Creates the file with 0600 when it is missing. O_NOFOLLOW makes the open fail when the final
  // name is a symlink.
  const int fd = ::open(Name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

bool TPlatformLockFile::OpenExisting(const std::string& Name) {
  Close();
  // Read-only is enough to flock. O_NONBLOCK keeps the open from hanging on a FIFO. Anything that
  // is not a regular file is rejected with EINVAL.
  const int fd = ::open(Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  handle_ = fd;
  return true;
}

// Name is a prefix and, on success, is replaced with the created file's name. The mode is widened
// from mkostemp's 0600 to 0644 so other users can open the file read-only. fchmod's result is
// ignored.
bool TPlatformLockFile::CreateUnique(std::string& Name) {
  Close();
  std::string name = Name + "XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::fchmod(fd, 0644);
  handle_ = fd;
  Name = name;
  return true;
}

TLockTry TPlatformLockFile::TryLock(TLockMode Mode) {
  if (!IsOpen()) {
    errno = EBADF;
    return TLockTry::Failed;
  }
  // held_ records 1 for shared and 2 for exclusive. With LOCK_NB, EWOULDBLOCK means another open
  // file holds a conflicting lock, which gives Held. Any other error gives Failed.
  if (Flock(static_cast<int>(handle_), (Mode == TLockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) {
    held_ = Mode == TLockMode::Shared ? 1 : 2;
    return TLockTry::Taken;
  }
  return errno == EWOULDBLOCK ? TLockTry::Held : TLockTry::Failed;
}

bool TPlatformLockFile::Lock(TLockMode Mode) {
  if (!IsOpen()) {
    errno = EBADF;
    return false;
  }
  // Without LOCK_NB this blocks until the lock is granted.
  if (Flock(static_cast<int>(handle_), Mode == TLockMode::Shared ? LOCK_SH : LOCK_EX) != 0) return false;
  held_ = Mode == TLockMode::Shared ? 1 : 2;
  return true;
}

void TPlatformLockFile::Unlock() {
  if (IsOpen() && held_ != 0) Flock(static_cast<int>(handle_), LOCK_UN);
  // held_ is cleared even when no file is open.
  held_ = 0;
}

bool TPlatformLockFile::IsNamedBy(const std::string& Name) const {
  struct stat held {
  }, named{};
  // Compares the open file with what Name names now, without following a link. So the result is
  // false once the lock file has been removed or replaced.
  return IsOpen() && ::fstat(static_cast<int>(handle_), &held) == 0 && ::lstat(Name.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void TPlatformLockFile::Close() {
  if (!IsOpen()) return;
  ::close(static_cast<int>(handle_));  // ends the lock too
  handle_ = -1;
  held_ = 0;
}

TPlatformInstanceLock::~TPlatformInstanceLock() { Release(); }

// The lock file is Name + ".lock" in the runtime folder. Unavailable means there is no runtime
// folder or the open failed. HeldElsewhere means another open file holds the lock.
TInstanceTry TPlatformInstanceLock::Take(const std::string& Name) {
  Release();
  const std::string folder = PlatformRuntimeFolder();
  if (folder.empty()) return TInstanceTry::Unavailable;
  const int fd = ::open((folder + Name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return TInstanceTry::Unavailable;
  if (Flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? TInstanceTry::HeldElsewhere : TInstanceTry::Unavailable;
  }
  handle_ = fd;  // held until Release or the end of the process
  return TInstanceTry::Taken;
}

void TPlatformInstanceLock::Release() {
  if (handle_ == -1) return;
  ::close(static_cast<int>(handle_));
  handle_ = -1;
}
