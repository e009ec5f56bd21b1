// clsGlobe: the global environment and start-up.
#pragma once

#include <string>

#include "shell/dtTest.h"

/// Reads the one row of AppInfo of the bank Globe names into the record. The
/// bank's table classes live in the layer above this one, so start-up is
/// handed the reader (ReadAppInfo of storage/clsAppInfo.h) instead of
/// reaching up for it.
using TAppInfoReader = void (*)(TAppInfoRec& Rec);

class TGlobe {
 public:
  // Fills the paths from AppPath (a trailing "/" is added when missing).
  // Nothing else: no header unlock, no AppInfo, no instance lock.
  explicit TGlobe(const std::string& AppPath);
  // When this TGlobe was started by InitGlobe: re-locks the database header
  // if no other program works on the bank (result ignored), then gives up
  // the bank folder's lock and the instance lock.
  ~TGlobe();
  TGlobe(const TGlobe&) = delete;
  TGlobe& operator=(const TGlobe&) = delete;

  std::string AppPath;          // installation folder, trailing "/"
  std::string DbFileName;       // AppPath + "Data/Maindb.db"
  std::string MenuPath;         // AppPath + "Menu/"
  TAppInfoRec AppInfo;          // the one row of AppInfo, decoded
  std::string ImagePath;        // MenuPath + "TestImages/"
  std::string HelpFile;         // MenuPath + "help/html/主界面.html"
  bool AlreadyRunning = false;  // another process held the instance lock at start

  // The window title: AppInfo.AppName + AppInfo.AppVersion.
  std::string Title() const { return AppInfo.AppName + AppInfo.AppVersion; }

 private:
  friend bool InitGlobe(const std::string&, TAppInfoReader);
  bool started_ = false;  // set by InitGlobe once the header is unlocked
  int lockFd_ = -1;       // the instance lock (flock), -1 when none
  int folderFd_ = -1;     // BankFolderLock of the bank's folder, shared while running
};

// The one TGlobe; nullptr before start-up and after DoneGlobe.
extern TGlobe* Globe;

// The installation folder: HomeOverride if not empty, else $LORVANE_HOME if
// set and not empty, else the folder of /proc/self/exe; always with "/".
std::string FindAppPath(const std::string& HomeOverride = "");

// Start-up (deletes a previous Globe first):
// 1. Globe <- new TGlobe(FindAppPath(HomeOverride)).
// 2. The shared lock of the bank's folder (BankFolderLock), waited for while
//    another program holds it exclusively (re-locking the header as it
//    ends, or renewing the bank), kept until DoneGlobe.
//    UnlockDbHeader(DbFileName); false -> throws EInfoAbort
//    ("数据库被锁定，软件运行失败，请重启电脑或重新安装软件。"); nothing is
//    re-locked at DoneGlobe in that case.
// 3. ReadInfo (ReadAppInfo) into Globe->AppInfo (0 rows: ShowInfo and empty info; more
//    than 1 row: EInfoAbort with the count — the instance lock is skipped;
//    DoneGlobe still re-locks).
// 4. Instance lock: flock(LOCK_EX|LOCK_NB) on InstanceLockFileName(...),
//    held until DoneGlobe / process end; AlreadyRunning when another holder.
// Returns true on success. Every failure is thrown as EInfoAbort (the caller
// prints its message, calls DoneGlobe and exits non-zero); database errors
// propagate as their own exceptions.
bool InitGlobe(const std::string& HomeOverride, TAppInfoReader ReadInfo);

// Deletes Globe (re-locking the header as ~TGlobe says) and sets it to nullptr.
void DoneGlobe();

// Test support: replaces Globe with a TGlobe for the installation folder Home
// (paths only; its deletion does not re-lock anything). Returns Globe.
TGlobe* SetGlobeForHome(const std::string& Home);

// The folder of the instance lock files: $XDG_RUNTIME_DIR when set and a
// folder, else /tmp/lorvane-<uid>/ (created 0700). Trailing "/".
std::string InstanceLockFolder();
// InstanceLockFolder() + "lorvane-" + AppEName + AppVersion + ".lock"
// ("/" and control characters of the name replaced by "_").
std::string InstanceLockFileName(const std::string& AppEName, const std::string& AppVersion);

/// The lock file ".lorvane.lock" of the bank folder DataFolder (with "/"),
/// opened once per process and folder and kept open: every program working
/// on the bank holds it shared; it is taken exclusively to replace the bank
/// or, by the last program to end, to lock the header again. -1 when the
/// file cannot be opened (a read-only folder).
int BankFolderLock(const std::string& DataFolder);

/// flock(Fd, How), retried when interrupted; true when taken. With Fd -1
/// only a shared lock counts as taken: without a lock file nobody can be
/// told apart, so nothing exclusive may happen.
bool LockBankFolder(int Fd, int How);
