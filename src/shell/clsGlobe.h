// clsGlobe: the global environment and start-up.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "shell/prg.h"

class TPlatformLockFile;
class TPlatformInstanceLock;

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
  std::string DbFileName;       // the bank in use: AppPath + "Data/Maindb.db" unless InitGlobe was given another
  std::string MenuPath;         // AppPath + "Menu/"
  TAppInfoRec AppInfo;          // the one row of AppInfo, decoded
  std::string ImagePath;        // MenuPath + "TestImages/"
  std::string HelpFile;         // MenuPath + "help/html/主界面.html"
  bool AlreadyRunning = false;  // another process held the instance lock at start
  /// Banks this run worked on before DbFileName (another was opened from the
  /// library): their headers are locked with DbFileName's at the end.
  std::vector<std::string> LeftBanks;

  /// Runs Work while this program holds the bank folder's lock exclusively,
  /// i.e. while no other program works in this installation, and takes the
  /// shared lock again afterwards (also when Work throws). False, without
  /// running Work, when another program holds the folder or when no lock
  /// file exists (then nobody can be told apart); always false for a TGlobe
  /// that InitGlobe did not start.
  bool WorkAlone(const std::function<void()>& Work);

  // The window title: AppInfo.AppName + AppInfo.AppVersion.
  std::string Title() const { return AppInfo.AppName + AppInfo.AppVersion; }

 private:
  friend bool InitGlobe(const std::string&, TAppInfoReader, const std::string&);
  bool started_ = false;                       // set by InitGlobe once the header is unlocked
  TPlatformInstanceLock* instance_ = nullptr;  // the instance lock, owned; nullptr when none
  TPlatformLockFile* folder_ = nullptr;        // BankFolderLock of the bank's folder, shared while running
};

// The one TGlobe; nullptr before start-up and after DoneGlobe.
extern TGlobe* Globe;

// The installation folder: HomeOverride if not empty, else $LORVANE_HOME if
// set and not empty, else the folder of the running executable; always with "/".
std::string FindAppPath(const std::string& HomeOverride = "");

// Start-up (deletes a previous Globe first):
// 1. Globe <- new TGlobe(FindAppPath(HomeOverride)); DbFileName <- DbFileName
//    when that is not empty (a bank of the library, or one named on the
//    command line), else AppPath + "Data/Maindb.db".
// 2. The shared lock of the bank's folder (BankFolderLock), waited for while
//    another program holds it exclusively (re-locking the header as it
//    ends, or renewing the bank) — at most BankFolderWait(), then
//    EBankFolderBusy is thrown and nothing is written — kept until DoneGlobe.
//    UnlockDbHeader(DbFileName); false -> throws EInfoAbort
//    ("数据库被锁定，软件运行失败，请重启电脑或重新安装软件。"); nothing is
//    re-locked at DoneGlobe in that case.
// 3. ReadInfo (ReadAppInfo) into Globe->AppInfo (0 rows: ShowInfo and empty info; more
//    than 1 row: EInfoAbort with the count — the instance lock is skipped;
//    DoneGlobe still re-locks).
// 4. Instance lock: TPlatformInstanceLock named InstanceLockName(...),
//    held until DoneGlobe / process end; AlreadyRunning when another holder.
// Returns true on success. Every failure is thrown as EInfoAbort (the caller
// prints its message, calls DoneGlobe and exits non-zero); database errors
// propagate as their own exceptions.
bool InitGlobe(const std::string& HomeOverride, TAppInfoReader ReadInfo, const std::string& DbFileName = "");

// Deletes Globe (re-locking the header as ~TGlobe says) and sets it to nullptr.
void DoneGlobe();

// Test support: replaces Globe with a TGlobe for the installation folder Home
// (paths only; its deletion does not re-lock anything). Returns Globe.
TGlobe* SetGlobeForHome(const std::string& Home);

// "lorvane-" + AppEName + AppVersion, "/", "\\" and control characters
// replaced by "_": the name of the instance lock.
std::string InstanceLockName(const std::string& AppEName, const std::string& AppVersion);

/// The lock file ".lorvane.lock" of the bank folder DataFolder (with "/"),
/// opened once per process and folder and kept open: every program working
/// on the bank holds it shared; it is taken exclusively to replace the bank
/// or, by the last program to end, to lock the header again. nullptr when
/// the file cannot be opened (a read-only folder).
TPlatformLockFile* BankFolderLock(const std::string& DataFolder);

enum class TBankFolderLock {
  Shared,     // without waiting
  Exclusive,  // without waiting
  Unlock
};

/// Takes (or gives up) the lock without waiting; true when taken. With Lock
/// nullptr only a shared lock counts as taken: without a lock file nobody
/// can be told apart, so nothing exclusive may happen.
bool LockBankFolder(TPlatformLockFile* Lock, TBankFolderLock How);

/// How long a start waits for the shared lock of a bank folder another
/// program holds exclusively: 5 seconds. A test shortens it.
std::chrono::milliseconds& BankFolderWait();

/// The learner's words for a bank folder another program keeps locked.
std::string BankFolderBusyMessage(const std::string& DataFolder);

/// A start that found the bank folder locked by another program for longer
/// than BankFolderWait(); carries BankFolderBusyMessage.
class EBankFolderBusy : public EInfoAbort {
 public:
  using EInfoAbort::EInfoAbort;
};

/// Takes the shared lock of the bank folder, trying again while another
/// program holds it exclusively, for at most BankFolderWait(). Throws
/// EBankFolderBusy(BankFolderBusyMessage(DataFolder)) when it is still held
/// then. A start stops there rather than going on unlocked: the holder is
/// replacing the bank or locking its header, and a program working beside
/// it could lose the learner's writes or find its bank locked under it.
/// A null Lock (no lock file) is taken as shared at once, as LockBankFolder says.
void WaitForBankFolder(TPlatformLockFile* Lock, const std::string& DataFolder);
