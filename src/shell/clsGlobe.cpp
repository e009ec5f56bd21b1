// clsGlobe: the global environment, start-up and the instance lock.
#include "shell/clsGlobe.h"

#include <cassert>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "platform/clsPlatformLock.h"
#include "platform/clsPlatformProcess.h"
#include "shell/clsEncryptDataBase.h"

namespace fs = std::filesystem;

TGlobe* Globe = nullptr;

static constexpr const char* kDbLockedMessage = "数据库被锁定，软件运行失败，请重启电脑或重新安装软件。";

TGlobe::TGlobe(const std::string& AppPath_) {
  AppPath = IncludeTrailingPathDelimiter(AppPath_);
  // RegisterComServer always succeeds; the checks stay so that a helper
  // that could not be set up is reported with the message learners know.
  if (!RegisterComServer(AppPath + "jscript.dll")) ShowInfo("jscript.dll控件失败");
  if (!RegisterComServer(AppPath + "MIDAS.DLL")) ShowInfoAndAbort("注册MIDAS.DLL控件失败");
  DbFileName = AppPath + "Data/Maindb.db";
  MenuPath = AppPath + "Menu/";
  ImagePath = MenuPath + "TestImages/";
  HelpFile = MenuPath + "help/html/主界面.html";
}

TGlobe::~TGlobe() {
  // The header is locked by the last program working on the bank, whichever
  // started first: locking it under another one that still runs would leave
  // that one unable to read its bank. Without a folder lock, only the
  // instance lock can tell.
  if (started_) {
    const bool last = folder_ ? LockBankFolder(folder_, TBankFolderLock::Exclusive) : !AlreadyRunning;
    if (last) {
      // The banks left earlier in the run too: nobody works on them now.
      for (const std::string& bank : LeftBanks) {
        if (bank == DbFileName) continue;
        try {
          LockDbHeader(bank);  // a bank since moved or removed is simply not found
        } catch (...) {
        }
      }
      try {
        LockDbHeader(DbFileName);  // result ignored: the file then stays openable
      } catch (...) {
      }
    }
    // Closed, not only unlocked: an open lock file keeps its folder from
    // being removed or renamed until the process ends. The next start opens
    // it again, as BankFolderLock does for a file it no longer names.
    if (folder_) folder_->Close();
  }
  delete instance_;
}

std::string FindAppPath(const std::string& HomeOverride) {
  std::string home = HomeOverride;
  if (home.empty()) {
    home = PlatformEnv("LORVANE_HOME");
  }
  if (home.empty()) home = PlatformExecutableFolder();
  std::error_code ec;
  fs::path abs = fs::absolute(PlatformPath(home), ec);
  if (!ec) home = PlatformPathText(abs.lexically_normal());
  return IncludeTrailingPathDelimiter(home);
}

std::string InstanceLockName(const std::string& AppEName, const std::string& AppVersion) {
  std::string name = AppEName + AppVersion;
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return "lorvane-" + name;
}

bool InitGlobe(const std::string& HomeOverride, TAppInfoReader ReadInfo, const std::string& DbFileName) {
  assert(ReadInfo && "start-up needs the reader of AppInfo");
  DoneGlobe();
  Globe = new TGlobe(FindAppPath(HomeOverride));
  if (!DbFileName.empty()) Globe->DbFileName = DbFileName;
  // A program ending at this moment may be locking the header: it does so
  // under the exclusive lock, so the header is unlocked after it.
  TPlatformLockFile* folder = BankFolderLock(Globe->AppPath + "Data/");
  // A start that stops closes the lock file, as the end of a run does.
  try {
    WaitForBankFolder(folder, Globe->AppPath + "Data/");
  } catch (...) {
    if (folder) folder->Close();
    throw;
  }
  if (!UnlockDbHeader(Globe->DbFileName)) {
    if (folder) folder->Close();
    ShowInfoAndAbort(kDbLockedMessage);
  }
  Globe->folder_ = folder;
  Globe->started_ = true;

  TAppInfoRec info;
  ReadInfo(info);
  Globe->AppInfo = info;

  auto instance = std::make_unique<TPlatformInstanceLock>();
  const TInstanceTry taken = instance->Take(InstanceLockName(Globe->AppInfo.AppEName, Globe->AppInfo.AppVersion));
  Globe->AlreadyRunning = taken == TInstanceTry::HeldElsewhere;
  if (taken == TInstanceTry::Taken) Globe->instance_ = instance.release();  // held until DoneGlobe
  return true;
}

bool TGlobe::WorkAlone(const std::function<void()>& Work) {
  if (!started_ || !folder_) return false;
  // A lock that is changed without success is given up on some systems, so
  // the shared one is always taken again, waiting out a program that is
  // just starting or ending.
  struct TShareAgain {
    TPlatformLockFile* Lock;
    ~TShareAgain() { Lock->Lock(TLockMode::Shared); }
  } again{folder_};
  if (!LockBankFolder(folder_, TBankFolderLock::Exclusive)) return false;
  Work();
  return true;
}

void DoneGlobe() {
  delete Globe;
  Globe = nullptr;
}

TGlobe* SetGlobeForHome(const std::string& Home) {
  DoneGlobe();
  Globe = new TGlobe(Home);
  return Globe;
}

TPlatformLockFile* BankFolderLock(const std::string& DataFolder) {
  static std::mutex m;
  static std::map<std::string, std::unique_ptr<TPlatformLockFile>> locks;
  std::error_code ec;
  std::string key = PlatformPathText(fs::weakly_canonical(PlatformPath(DataFolder), ec));
  if (ec) key = DataFolder;
  const std::string file = IncludeTrailingPathDelimiter(key) + ".lorvane.lock";
  std::lock_guard<std::mutex> lock(m);
  auto it = locks.find(key);
  if (it != locks.end()) {
    // Kept only while it is still the file of that name: a folder made
    // again (a test's, a restored one) has a lock file of its own.
    if (it->second->IsNamedBy(file)) return it->second.get();
    locks.erase(it);
  }
  auto opened = std::make_unique<TPlatformLockFile>();
  if (!opened->Open(file)) return nullptr;
  return (locks[key] = std::move(opened)).get();
}

bool LockBankFolder(TPlatformLockFile* Lock, TBankFolderLock How) {
  if (!Lock) return How != TBankFolderLock::Exclusive;
  switch (How) {
    case TBankFolderLock::Shared: return Lock->TryLock(TLockMode::Shared) == TLockTry::Taken;
    case TBankFolderLock::Exclusive: return Lock->TryLock(TLockMode::Exclusive) == TLockTry::Taken;
    case TBankFolderLock::Unlock: Lock->Unlock(); return true;
  }
  return false;
}

std::chrono::milliseconds& BankFolderWait() {
  static std::chrono::milliseconds wait{5000};
  return wait;
}

std::string BankFolderBusyMessage(const std::string& DataFolder) {
  return "题库文件夹 " + DataFolder +
         " 正被另一个知行题苑程序占用（它可能正在更换题库或正在退出），等了几秒仍没有空出来。"
         "为了不损坏做题记录，本次启动已停止。请稍后再启动；如果一直如此，请先关闭所有知行题苑再试。";
}

void WaitForBankFolder(TPlatformLockFile* Lock, const std::string& DataFolder) {
  // Tried again and again instead of waiting inside the lock call: that wait
  // has no end, and the learner would see nothing happen.
  const auto deadline = std::chrono::steady_clock::now() + BankFolderWait();
  for (;;) {
    if (!Lock) return;
    const TLockTry got = Lock->TryLock(TLockMode::Shared);
    if (got == TLockTry::Taken) return;
    // A lock the system refuses is no other program's: nobody to wait for,
    // and nobody can be told apart without it, as with no lock file.
    if (got == TLockTry::Failed) return;
    if (std::chrono::steady_clock::now() >= deadline) throw EBankFolderBusy(BankFolderBusyMessage(DataFolder));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
