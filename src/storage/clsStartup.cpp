// clsStartup: owns the order of start-up and the classification of its
// faults. The bank is looked at before InitGlobe writes its header, so a
// damaged file is reported as found and kept as it is.
#include "storage/clsStartup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformProcess.h"
#include "shell/clsGlobe.h"
#include "storage/clsAppInfo.h"
#include "shell/clsStartupReport.h"
#include "shell/prg.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsBankHealth.h"
#include "storage/clsBankLibrary.h"
#include "storage/clsBankSchema.h"
#include "storage/clsInstallation.h"
#include "storage/clsLeftoverCopies.h"

namespace {

std::string g_home;
std::string g_shipped;
std::string g_bank;
// The bank came from the library's choice (not from --bank): it is recorded as used.
bool g_chosen = false;
// The check of the bank's contents that start-up began.
std::future<std::string> g_check;

constexpr const char* kDbLockedMessage = "数据库被锁定，软件运行失败，请重启电脑或重新安装软件。";

void Fault(TStartupFault Kind, const std::string& Message, const std::string& File, const std::string& Cause) {
  TStartupReport& r = StartupReport();
  r.Fault = Kind;
  r.FaultMessage = Message;
  r.File = File;
  r.Cause = Cause;
  std::fprintf(stderr, "lorvane: %s\n", Message.c_str());
  if (!File.empty()) std::fprintf(stderr, "lorvane: %s：%s\n", File.c_str(), Cause.c_str());
}

bool Readable(const std::string& File, int& Err) {
  TPlatformFile file;
  if (file.Open(File, TPlatformOpen::Read)) return true;
  Err = errno;
  return false;
}

// The cause why the bank cannot be opened for writing.
std::string WriteCause(const std::string& File) {
  TPlatformFile file;
  if (file.Open(File, TPlatformOpen::Write)) return "文件无法写入";
  return FileErrorText(errno);
}

std::string ChooseHome(const std::string& HomeOverride) {
  std::string home = HomeOverride;
  if (home.empty()) {
    home = PlatformEnv("LORVANE_HOME");
  }
  if (!home.empty()) return FindAppPath(home);

  home = LearnerDataHome();
  if (home.empty()) {
    Fault(TStartupFault::Other, "找不到存放数据的文件夹：环境变量 HOME 和 XDG_DATA_HOME 都没有设置。", "", "");
    return home;
  }
  if (g_shipped.empty()) {
    // An installation without its shipped files can still run on what the
    // learner already has.
    if (!FileExists(home + "Data/Maindb.db"))
      Fault(TStartupFault::Other, "找不到随程序安装的页面和题库，请重新安装软件。",
            ExecutableFolder() + "../share/lorvane/", FileErrorText(ENOENT));
    return home;
  }
  try {
    TPrepareResult p = PrepareLearnerHome(home, g_shipped);
    for (const std::string& m : p.Messages) ShowInfo(m);
  } catch (const EBankFolderBusy& e) {
    Fault(TStartupFault::Other, e.Message(), home + "Data/", "另一个程序一直占用着这个文件夹");
  } catch (const std::exception& e) {
    Fault(TStartupFault::Other, std::string("无法建立数据文件夹。") + e.what(), "", "");
  }
  return home;
}

// The shipped bank a damaged one can be rebuilt from: never the damaged file
// itself, and only for the demo bank (a learner's own bank is not shipped).
std::string ShippedBankFor(const std::string& DbFileName) {
  if (g_shipped.empty() || DbFileName != g_home + "Data/Maindb.db") return std::string();
  const std::string shipped = g_shipped + "Data/Maindb.db";
  const std::string real = PlatformRealPath(shipped);
  if (!real.empty() && real == PlatformRealPath(DbFileName)) return std::string();
  return FileExists(shipped) ? shipped : std::string();
}

void DamagedBank(const std::string& Db, const std::string& Cause) {
  Fault(TStartupFault::DamagedBank, "题库文件无法使用。", Db, Cause);
  TStartupReport& r = StartupReport();
  // The list comes from the backups' names: the damaged bank is not opened for it.
  const std::vector<TAutoBackupInfo> backups = ListAutoBackups(Db);
  if (!backups.empty()) {
    r.Backup = backups.front().FileName;
    r.BackupMoment = backups.front().Moment;
  }
  r.ShippedDb = ShippedBankFor(Db);
}

}  // namespace

const std::string& StartupHome() { return g_home; }

const std::string& StartupBank() { return g_bank; }

std::string ChooseStartBank(const std::string& Home, const std::string& Bank, std::string& Note) {
  Note.clear();
  TBankLibrary library(Home);
  if (Bank.empty()) return library.ChosenFile(Note);
  if (const std::string named = library.FileOf(Bank); !named.empty()) return named;
  const std::string typed = PlatformTypedPath(Bank);
  std::error_code ec;
  const std::filesystem::path abs = std::filesystem::absolute(PlatformPath(typed), ec);
  const std::string file = ec ? typed : PlatformPathText(abs.lexically_normal());
  if (FileExists(file)) return file;
  Note = "找不到题库“" + Bank + "”：题库管理中没有这个名称的题库，也没有这个文件（" + file + "）。";
  return std::string();
}

bool PagesUsable(const std::string& Home) {
  int err = 0;
  return Readable(Home + "Menu/Model/Main.html", err) && Readable(Home + "Menu/js/host.js", err);
}

void StartUp(const std::string& HomeOverride, const std::string& Bank) {
  TStartupReport& r = StartupReport();
  // Start-up boxes wait for the window; the terminal hears them at once.
  SetInfoSink([](const std::string& m) {
    StartupReport().Messages.push_back(m);
    std::fprintf(stderr, "%s: %s\n", InfoCaption, m.c_str());
  });
  g_shipped = FindShippedFolder(ExecutableFolder());
  g_home = ChooseHome(HomeOverride);
  if (r.Failed() || g_home.empty()) {
    SetInfoSink(nullptr);
    return;
  }

  if (!PagesUsable(g_home)) {
    int err = 0;
    std::string missing = g_home + "Menu/Model/Main.html";
    if (Readable(missing, err)) missing = g_home + "Menu/js/host.js", Readable(missing, err);
    Fault(TStartupFault::NoPages, "页面文件夹无法使用，软件运行失败，请重新安装软件。", g_home + "Menu/",
          "无法读取 " + missing + "（" + FileErrorText(err) + "）");
    SetInfoSink(nullptr);
    return;
  }

  std::string note;
  std::string db = ChooseStartBank(g_home, Bank, note);
  if (db.empty()) {
    Fault(TStartupFault::Other, note, "", "");
    SetInfoSink(nullptr);
    return;
  }
  g_chosen = Bank.empty();
  if (!note.empty()) ShowInfo(note);
  // A bank of the library that cannot be opened leaves the learner the demo
  // bank, not a window that only says so: the library offers the others.
  if (g_chosen && db != g_home + "Data/Maindb.db" && FileExists(g_home + "Data/Maindb.db")) {
    std::string why = SettleBankJournal(db);
    if (why.empty()) why = DescribeBankFileDamage(db);
    if (!why.empty()) {
      ShowInfo("上次使用的题库 " + db + " 无法打开（" + why + "），本次打开示例题库。可以在“题库管理”中查看。");
      db = g_home + "Data/Maindb.db";
    }
  }
  g_bank = db;
  // Copies of the bank that a killed import left would lie there forever.
  for (const std::string& f : RemoveLeftoverCopies(db).Failed) std::fprintf(stderr, "lorvane: %s\n", f.c_str());
  // What a killed program left half-written is undone first: judged before
  // that, a sound bank would look damaged.
  if (const std::string settle = SettleBankJournal(db); !settle.empty()) {
    Fault(TStartupFault::Other, "软件运行失败：" + settle + "。", db, settle);
    SetInfoSink(nullptr);
    return;
  }
  if (FileExists(db)) {
    const std::string damage = DescribeBankFileDamage(db);
    if (!damage.empty()) {
      DamagedBank(db, damage);
      SetInfoSink(nullptr);
      return;
    }
  }
  try {
    InitGlobe(g_home, ReadAppInfo, db);
    if (TBankLibrary library(g_home); library.InLibrary(db)) {
      try {
        library.RecordUse(db, g_chosen);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "lorvane: %s\n", e.what());
      }
    }
    // Reading every page of a large bank takes a while: it runs beside the
    // browser's own start, and the main window waits for it (AwaitBankCheck).
    // The thread keeps its own copy of the table list: the program may end
    // (and free it) while the check still runs.
    g_check =
        std::async(std::launch::async, [db, tables = BankTables()] { return DescribeBankContentDamage(db, tables); });
  } catch (const EBankFolderBusy& e) {
    DoneGlobe();
    Fault(TStartupFault::Other, e.Message(), g_home + "Data/", "另一个程序一直占用着这个文件夹");
  } catch (const EInfoAbort& e) {
    if (e.Message() == kDbLockedMessage) {
      DoneGlobe();
      Fault(TStartupFault::DbLocked, e.Message(), db, WriteCause(db));
    } else {
      // More than one AppInfo row: the window opens without its page.
      Fault(TStartupFault::AppInfoCount, e.Message(), "", "");
    }
  } catch (const std::exception& e) {
    // Looked at while its header is still the standard one.
    const std::string damage = DescribeBankDamage(db);
    DoneGlobe();
    if (!damage.empty()) DamagedBank(db, damage);
    else
      Fault(TStartupFault::Other, std::string("软件启动失败：") + e.what(), db, e.what());
  }
  SetInfoSink(nullptr);
}

bool AwaitBankCheck() {
  if (!g_check.valid()) return !StartupReport().Failed();
  const std::string damage = g_check.get();
  if (damage.empty()) return true;
  DoneGlobe();
  DamagedBank(g_bank, damage);
  // The next start opens the demo bank rather than this one again.
  if (g_chosen && g_bank != g_home + "Data/Maindb.db") {
    try {
      TBankLibrary(g_home).RecordUse(g_home + "Data/Maindb.db");
    } catch (const std::exception&) {
    }
  }
  return false;
}

TRecoverResult RecoverDamagedBank() {
  TStartupReport& r = StartupReport();
  if (r.Fault != TStartupFault::DamagedBank || r.ShippedDb.empty())
    ShowInfoAndAbort("找不到随软件安装的题库，无法自动恢复。");
  const std::string db = g_bank;
  std::vector<std::string> backups;
  for (const TAutoBackupInfo& b : ListAutoBackups(db)) backups.push_back(b.FileName);
  const TRecoverResult result = RecoverBank(db, r.ShippedDb, backups);
  InitGlobe(g_home, ReadAppInfo, db);
  r.Fault = TStartupFault::None;
  r.FaultMessage.clear();
  return result;
}
