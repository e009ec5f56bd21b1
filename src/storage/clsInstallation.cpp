// clsInstallation: owns the learner's installation folder — its creation
// from the shipped files, the pages kept in step with them, and the carrying
// over of the learner's data into a new edition of the shipped bank. The
// learner's bank is written in one place only: by a rename of a complete,
// already restored copy.
#include "storage/clsInstallation.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "platform/clsPlatformLock.h"
#include "platform/clsPlatformProcess.h"
#include "platform/clsPlatformTime.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsLanBs_DbBackUp.h"

namespace fs = std::filesystem;

namespace {

const char* const kBank = "Data/Maindb.db";
const char* const kEdition = "Data/Maindb.edition";
const char* const kKeptStyleSheet = "css/main.css";

// Every name is UTF-8; the system's own code page never reads it.
fs::path P(const std::string& Name) { return PlatformPath(Name); }

bool HasShippedFiles(const std::string& Folder) {
  return FileExists(Folder + "Menu/Model/Main.html") && FileExists(Folder + kBank);
}

std::string Normal(const std::string& Path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(P(Path), ec);
  return IncludeTrailingPathDelimiter(ec ? Path : PlatformPathText(p));
}

}  // namespace

std::string Stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  PlatformLocalTime(t, tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

namespace {

// A name in Dir that does not exist yet: Base + Ext, else Base-2 + Ext ...
std::string FreeName(const std::string& Base, const std::string& Ext) {
  std::string name = Base + Ext;
  for (int i = 2; fs::exists(P(name)); ++i) name = Base + "-" + std::to_string(i) + Ext;
  return name;
}

[[noreturn]] void Fail(const std::string& What, const std::string& Path, int Err) {
  throw EInstallError(What + "：" + Path + "（" + FileErrorText(Err) + "）");
}

void MakeFolder(const std::string& Dir) {
  std::error_code ec;
  fs::create_directories(P(Dir), ec);
  if (ec || !DirectoryExists(Dir)) Fail("无法建立文件夹", Dir, ec ? ec.value() : ENOTDIR);
}

// Copies From to To through To + ".part", keeping From's modification time,
// so a file that exists under To is always complete.
void CopyWhole(const std::string& From, const std::string& To) {
  const std::string part = To + ".part";
  std::error_code ec;
  if (!PlatformCopyFile(From, part, true)) {
    const int err = errno;
    fs::remove(P(part), ec);
    Fail("无法复制文件", From + " → " + To, err);
  }
  fs::last_write_time(P(part), fs::last_write_time(P(From), ec), ec);
  fs::permissions(P(part), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  if (!PlatformReplaceFile(part, To)) {
    const int err = errno;
    fs::remove(P(part), ec);
    Fail("无法写入文件", To, err);
  }
}

void SyncMenu(const std::string& From, const std::string& To) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(P(From), ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), P(From), ec);
    if (ec) break;
    const std::string target = To + PlatformPathText(rel);
    if (it->is_directory()) {
      MakeFolder(target);
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::error_code e2;
    if (fs::exists(P(target), e2)) {
      // The learner's display settings live in this style sheet.
      if (rel.generic_string() == kKeptStyleSheet) continue;
      if (fs::file_size(P(target), e2) == it->file_size() &&
          fs::last_write_time(P(target), e2) == it->last_write_time())
        continue;
    }
    CopyWhole(PlatformPathText(it->path()), target);
  }
  if (ec) Fail("无法读取页面文件夹", From, ec.value());
}

void WriteEdition(const std::string& Folder, const std::string& Edition) {
  try {
    SaveTextFile(Edition + "\n", Folder + kEdition);
  } catch (const std::exception&) {
    Fail("无法写入文件", Folder + kEdition, errno);
  }
}

// Every program working in a learner's folder holds a shared lock on
// Data/.lorvane.lock until it ends; a new edition replaces the bank only
// under the exclusive lock, so never under a program that has it open.
TPlatformLockFile* FolderLock(const std::string& Home) { return BankFolderLock(Home + "Data/"); }

// The shared lock, waited for a few seconds at most (EBankFolderBusy).
void ShareFolder(TPlatformLockFile* Lock, const std::string& Home) { WaitForBankFolder(Lock, Home + "Data/"); }

}  // namespace

std::string FileErrorText(int Err) {
  switch (Err) {
    case ENOENT: return "文件或文件夹不存在";
    case EACCES:
    case EPERM: return "没有访问权限";
    case EROFS: return "所在的磁盘只能读不能写";
    case ENOSPC: return "磁盘空间不足";
    case EISDIR: return "这是一个文件夹，不是文件";
    case ENOTDIR: return "路径中有一段不是文件夹";
    case EBUSY:
    case ETXTBSY: return "文件正被其他程序使用";
    default: return std::strerror(Err);
  }
}

std::string LearnerDataHome() { return PlatformLearnerDataFolder(); }

std::string ExecutableFolder() { return PlatformExecutableFolder(); }

std::string FindShippedFolder(const std::string& ExeDir) {
  const std::string env = PlatformEnv("LORVANE_SHARE");
  if (!env.empty()) return HasShippedFiles(Normal(env)) ? Normal(env) : std::string();
  const std::string dir = IncludeTrailingPathDelimiter(ExeDir);
  for (const std::string& c : {dir, dir + "../share/lorvane/", dir + "home/"})
    if (HasShippedFiles(Normal(c))) return Normal(c);
  return std::string();
}

std::string BankEdition(const std::string& Folder) {
  if (FileExists(Folder + kEdition)) {
    std::ifstream in(P(Folder + kEdition));
    std::string line;
    std::getline(in, line);
    line = Trim(line);
    if (!line.empty()) return line;
  }
  const TPlatformFileFacts bank = PlatformFileFacts(Folder + kBank);
  if (!bank.Exists) return std::string();
  return std::to_string(bank.Size) + ":" + std::to_string(bank.Modified);
}

void InstallBankCopy(const std::string& ShippedDb, const std::string& Target, const std::string& BackupFile) {
  const std::string fresh = Target + ".new";
  std::error_code ec;
  fs::remove(P(fresh), ec);
  CopyWhole(ShippedDb, fresh);
  try {
    if (!BackupFile.empty()) {
      if (!UnlockDbHeader(fresh)) Fail("无法写入文件", fresh, errno);
      // The restore writes into Globe's bank: here, the fresh copy.
      SetGlobeForHome(ExtractFilePath(Target) + "../");
      Globe->DbFileName = fresh;
      RestoreLearnerData(BackupFile);
      DoneGlobe();
      LockDbHeader(fresh);
    }
  } catch (...) {
    DoneGlobe();
    fs::remove(P(fresh), ec);
    throw;
  }
  if (!PlatformReplaceFile(fresh, Target)) {
    const int err = errno;
    fs::remove(P(fresh), ec);
    Fail("无法写入文件", Target, err);
  }
}

TPrepareResult PrepareLearnerHome(const std::string& Home_, const std::string& Shipped_) {
  const std::string home = IncludeTrailingPathDelimiter(Home_);
  const std::string shipped = IncludeTrailingPathDelimiter(Shipped_);
  TPrepareResult r;
  if (Normal(home) == Normal(shipped)) return r;

  MakeFolder(home + "Data");
  if (!PlatformCanWrite(home + "Data")) Fail("无法写入文件夹", home + "Data", errno);
  SyncMenu(shipped + "Menu/", home + "Menu/");

  const std::string bank = home + kBank;
  const std::string edition = BankEdition(shipped);
  if (!FileExists(bank)) {
    InstallBankCopy(shipped + kBank, bank, "");
    WriteEdition(home, edition);
    ShareFolder(FolderLock(home), home);
    r.Created = true;
    return r;
  }
  TPlatformLockFile* lock = FolderLock(home);
  // A bank the learner put here himself is his; only ours are renewed.
  if (!FileExists(home + kEdition) || BankEdition(home) == edition) {
    ShareFolder(lock, home);
    return r;
  }
  if (!LockBankFolder(lock, TBankFolderLock::Exclusive)) {
    ShareFolder(lock, home);
    r.Messages.push_back(
        "题库有了新版本，但另一个知行题苑正在使用这个题库；请退出所有知行题苑后重新启动，以便安装新版本。");
    return r;
  }
  // Back to shared at the end, waiting as long as it takes: this program
  // holds the folder until then, so only a start that came in between can
  // be in the way, and it gives up within seconds.
  struct TShared {
    TPlatformLockFile* Lock;
    ~TShared() {
      if (Lock) Lock->Lock(TLockMode::Shared);
    }
  } shared{lock};

  const std::string stamp = Stamp();
  r.BackupFile = FreeName(home + "Data/Maindb-" + stamp, ".bib");
  try {
    SetGlobeForHome(home);
    if (!UnlockDbHeader(bank)) Fail("无法写入文件", bank, errno);
    BackUpLearnerData(r.BackupFile);
    LockDbHeader(bank);
    DoneGlobe();
    const std::string next = home + "Data/Maindb.next.db";
    std::error_code ec;
    fs::remove(P(next), ec);
    InstallBankCopy(shipped + kBank, next, r.BackupFile);
    const std::string previous = home + "Data/Maindb.previous.db";
    if (!PlatformReplaceFile(bank, previous)) Fail("无法写入文件", previous, errno);
    if (!PlatformReplaceFile(next, bank)) {
      const int err = errno;
      PlatformReplaceFile(previous, bank);
      Fail("无法写入文件", bank, err);
    }
    WriteEdition(home, edition);
    r.Upgraded = true;
    r.Messages.push_back(
        "题库已更新为新版本，原有的做题记录、收藏、星级、设置和错误报告已转入新题库。转入前的数据备份在[" +
        r.BackupFile + "]文件中。");
  } catch (const std::exception& e) {
    DoneGlobe();
    LockDbHeader(bank);
    r.Messages.push_back(std::string("题库的新版本未能安装，继续使用原来的题库。原因：") + e.what());
  }
  return r;
}
