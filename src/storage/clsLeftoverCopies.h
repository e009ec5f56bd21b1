// clsLeftoverCopies: the temporary copies a bank (or any file written whole)
// is written through before it replaces the real file — `<file>.tmp-XXXXXX`
// beside it. A copy is claimed while its writer works on it, so a copy that a
// killed run left behind can be told from one still in work and removed.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TPlatformLockFile;

/// A new, empty file `<Target>.tmp-XXXXXX` (mode 0644; X: letters and digits)
/// beside Target, claimed (an exclusive TPlatformLockFile lock on the file,
/// held open by this object) for as long as the object lives. The claim is what tells
/// RemoveLeftoverCopies the copy is in work, so keep the object until the copy
/// is renamed or removed. SQLite may work on the copy meanwhile: its own locks
/// cover other bytes or are of another kind, and the claim is closed only at the end, after
/// the caller has closed its connection. Removing or renaming the file is the
/// caller's business; the object only creates and claims it.
class TClaimedCopy {
 public:
  /// Throws std::system_error (with errno) when the folder is not writable.
  explicit TClaimedCopy(const std::string& Target);
  /// Gives up the claim; the file is left as it is.
  ~TClaimedCopy();
  TClaimedCopy(const TClaimedCopy&) = delete;
  TClaimedCopy& operator=(const TClaimedCopy&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::unique_ptr<TPlatformLockFile> claim_;
};

/// What RemoveLeftoverCopies found.
struct TLeftoverCopies {
  std::vector<std::string> Removed;  // paths of abandoned copies (and their SQLite side files) removed
  std::vector<std::string> InWork;   // copies another writer still claims: left alone
  std::vector<std::string> Failed;   // "path: reason" of abandoned ones that could not be removed
};

/// Removes the copies of File a killed run left: regular files beside File
/// named exactly `<name of File>.tmp-` and six letters or digits, that nobody
/// claims (TClaimedCopy) — a writer's claim ends with its process, so an
/// unclaimed copy is one no writer will finish — together with their SQLite
/// side files (-journal, -wal, -shm), and side files whose copy is gone.
/// Anything else is never touched: other names, folders, links, and copies
/// in work. Safe while other programs write copies of File: a copy is removed
/// only while this call itself holds its claim. Never throws.
TLeftoverCopies RemoveLeftoverCopies(const std::string& File);
