// clsPlatformLock (Windows): LockFileEx on lock files, and the session's
// named mutex as the instance lock. A byte-range lock belongs to its handle,
// so two objects of one process conflict as two processes do. The locked
// byte lies far beyond any data: such locks keep others from reading the
// bytes they cover, and SQLite reads the files it shares with a claim.
#include "platform/clsPlatformLock.h"

#include <windows.h>

#include <cerrno>

#include "platform/win32/clsPlatformWide.h"

using namespace platform_win32;

namespace {

// Sharing every mode lets others open, rename or remove a lock file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLockedByteHigh = 0x40000000;  // offset 2^62

// Each call builds a fresh OVERLAPPED naming the one locked byte, so every lock and unlock covers
// the same range.
OVERLAPPED LockedByte() {
  OVERLAPPED ov{};
  ov.Offset = 0;
  ov.OffsetHigh = kLockedByteHigh;
  return ov;
}

HANDLE Handle(std::intptr_t H) { return reinterpret_cast<HANDLE>(H); }

bool IsLink(const std::wstring& Name) {
  const DWORD a = ::GetFileAttributesW(Name.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool Identity(HANDLE H, BY_HANDLE_FILE_INFORMATION& Info) { return ::GetFileInformationByHandle(H, &Info) != 0; }

}  // namespace

TPlatformLockFile::~TPlatformLockFile() { Close(); }

// Refuses a link at Name with ELOOP, then opens the file read-write, creating it if missing. Close
// first drops any lock and handle this object held.
bool TPlatformLockFile::Open(const std::string& Name) {
  Close();
  const std::wstring name = Wide(Name);
  if (IsLink(name)) {
    errno = ELOOP;
    return false;
  }
  HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

// Opens the name itself rather than a link's target, read-only, and only if it exists. Links and
// folders are turned away with EINVAL.
bool TPlatformLockFile::OpenExisting(const std::string& Name) {
  Close();
  HANDLE h = ::CreateFileW(Wide(Name).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail();
  BY_HANDLE_FILE_INFORMATION info{};
  if (!Identity(h, info) || (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    ::CloseHandle(h);
    errno = EINVAL;
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

// Appends a fresh tag to Name until CREATE_NEW succeeds, then writes the chosen name back into
// Name. A clash tries again, another error stops at once, and 100 clashes give EEXIST.
bool TPlatformLockFile::CreateUnique(std::string& Name) {
  Close();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = Name + UniqueTag(NextSeed());
    HANDLE h = ::CreateFileW(Wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      Name = name;
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return Fail();
  }
  errno = EEXIST;
  return false;
}

TLockTry TPlatformLockFile::TryLock(TLockMode Mode) {
  if (!IsOpen()) {
    errno = EBADF;
    return TLockTry::Failed;
  }
  Unlock();  // a byte-range lock cannot change its mode in place
  OVERLAPPED ov = LockedByte();
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (Mode == TLockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  // Locks one byte at the fixed far offset, and held_ records 1 for shared or 2 for exclusive. A
  // conflict, reported as a lock violation or as pending I/O, gives Held with EWOULDBLOCK; other
  // errors map through ErrnoOf.
  if (::LockFileEx(Handle(handle_), flags, 0, 1, 0, &ov)) {
    held_ = Mode == TLockMode::Shared ? 1 : 2;
    return TLockTry::Taken;
  }
  const DWORD err = ::GetLastError();
  if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
    errno = EWOULDBLOCK;
    return TLockTry::Held;
  }
  errno = ErrnoOf(err);
  return TLockTry::Failed;
}

// Without LOCKFILE_FAIL_IMMEDIATELY, the call waits until the byte is granted. Any held lock is
// dropped first, so a change of mode passes through a moment with no lock held.
bool TPlatformLockFile::Lock(TLockMode Mode) {
  if (!IsOpen()) {
    errno = EBADF;
    return false;
  }
  Unlock();
  OVERLAPPED ov = LockedByte();
  if (!::LockFileEx(Handle(handle_), Mode == TLockMode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &ov))
    return Fail();
  held_ = Mode == TLockMode::Shared ? 1 : 2;
  return true;
}

// held_ is cleared even when nothing was locked or the object is not open.
void TPlatformLockFile::Unlock() {
  if (IsOpen() && held_ != 0) {
    OVERLAPPED ov = LockedByte();
    ::UnlockFileEx(Handle(handle_), 0, 1, 0, &ov);
  }
  held_ = 0;
}

// Compares the volume serial number and file index of the open handle with those of Name, which is
// opened without following links. A link at Name therefore never matches the file it points to,
// and a name that cannot be opened gives false.
bool TPlatformLockFile::IsNamedBy(const std::string& Name) const {
  if (!IsOpen()) return false;
  HANDLE named = ::CreateFileW(Wide(Name).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = Identity(Handle(handle_), a) && Identity(named, b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                    a.nFileIndexLow == b.nFileIndexLow;
  ::CloseHandle(named);
  return same;
}

// The lock is released before the handle is closed.
void TPlatformLockFile::Close() {
  if (!IsOpen()) return;
  Unlock();
  ::CloseHandle(Handle(handle_));
  handle_ = -1;
}

TPlatformInstanceLock::~TPlatformInstanceLock() { Release(); }

// For a name already in use, CreateMutexW opens the existing mutex and reports
// ERROR_ALREADY_EXISTS. That handle is closed at once, so only the first taker keeps one. A null
// handle gives Unavailable.
TInstanceTry TPlatformInstanceLock::Take(const std::string& Name) {
  Release();
  // "Local\": one mutex per logged-on session, as one desktop per learner.
  HANDLE h = ::CreateMutexW(nullptr, FALSE, (L"Local\\" + Wide(Name)).c_str());
  if (!h) return TInstanceTry::Unavailable;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(h);
    return TInstanceTry::HeldElsewhere;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);  // the mutex lives while a handle to it is open
  return TInstanceTry::Taken;
}

// A handle_ of -1 marks no handle, so releasing twice does nothing.
void TPlatformInstanceLock::Release() {
  if (handle_ == -1) return;
  ::CloseHandle(Handle(handle_));
  handle_ = -1;
}
