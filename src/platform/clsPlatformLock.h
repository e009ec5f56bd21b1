// clsPlatformLock: locks between programs — a lock file several programs
// open and hold shared or exclusive, and the one lock that tells whether
// this program already runs for the user. A lock ends at the latest with
// its process, however that ends.
#pragma once

#include <cstdint>
#include <string>

enum class TLockMode { Shared, Exclusive };

enum class TLockTry {
  Taken,  // held now by this object
  Held,   // another holder's lock stands in the way
  Failed  // the system refused (errno)
};

/// A lock file: opened once, locked shared or exclusive. Two objects conflict
/// with each other as two programs do, also within one process. The lock
/// covers no byte anyone reads or writes, so another program (SQLite) may
/// work on the same file meanwhile.
class TPlatformLockFile {
 public:
  TPlatformLockFile() = default;
  ~TPlatformLockFile();
  TPlatformLockFile(const TPlatformLockFile&) = delete;
  TPlatformLockFile& operator=(const TPlatformLockFile&) = delete;

  /// Opens Name, creating it (readable and writable only by this user) when
  /// missing; a link of that name is refused. False (errno).
  bool Open(const std::string& Name);
  /// Opens the existing regular file Name without following a link and
  /// without waiting on it. False (errno) when it is missing, a link or not
  /// a plain file.
  bool OpenExisting(const std::string& Name);
  /// Creates a new file Name + six letters or digits (mode 0644 where the
  /// system has modes), opens it and sets Name to the name made. False (errno).
  bool CreateUnique(std::string& Name);
  bool IsOpen() const { return handle_ != -1; }

  /// Takes the lock in Mode without waiting. A lock this object holds in
  /// the other mode is changed, not in one step: another holder may get in
  /// between, and then this object holds no lock at all.
  TLockTry TryLock(TLockMode Mode);
  /// Takes the lock in Mode (changed as TryLock says), waiting as long as
  /// another holder keeps it. False (errno) when the system refuses.
  bool Lock(TLockMode Mode);
  /// Gives up the lock (nothing when none is held).
  void Unlock();

  /// Whether Name (a link itself, never its target) still names the file
  /// this object holds open: false when it was removed, or replaced by
  /// another file of that name meanwhile.
  bool IsNamedBy(const std::string& Name) const;

  /// Unlocks and closes.
  void Close();

 private:
  std::intptr_t handle_ = -1;
  int held_ = 0;  // 0 none, 1 shared, 2 exclusive
};

enum class TInstanceTry {
  Taken,          // this process is the first
  HeldElsewhere,  // another process of this user holds it
  Unavailable     // no lock could be set up (no private folder): nobody can tell
};

/// The lock that tells one running program of this user from a second one.
/// Held until the object ends or the process does.
class TPlatformInstanceLock {
 public:
  TPlatformInstanceLock() = default;
  ~TPlatformInstanceLock();
  TPlatformInstanceLock(const TPlatformInstanceLock&) = delete;
  TPlatformInstanceLock& operator=(const TPlatformInstanceLock&) = delete;

  /// Takes the lock called Name (no "/", "\\" or control characters): the file
  /// PlatformRuntimeFolder() + Name + ".lock" locked exclusively; on
  /// Windows the named mutex Name of this session. Gives up a lock this
  /// object held before.
  TInstanceTry Take(const std::string& Name);
  void Release();

 private:
  std::intptr_t handle_ = -1;
};
