// clsBankHealth: owns the start-up diagnosis of a damaged bank and its
// replacement. The diagnosis reads the file through its own read-only
// connection so that a damaged bank is never written by looking at it; the
// one write it allows is SQLite's own rollback of a journal that a killed
// program left, which must come before anything judges the file: without it
// a sound bank looks unreadable, and a bank moved away from its journal is
// damaged by the next connection that finds the journal.
#include "storage/clsBankHealth.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformProcess.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsBankSchema.h"
#include "storage/clsInstallation.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDb_SQLite.h"

namespace fs = std::filesystem;

namespace {

// The files SQLite keeps beside a database, which belong to it.
const char* const Companions[] = {"-journal", "-wal", "-shm"};

bool StartsWith(const std::string& Data, const unsigned char (&Header)[16]) {
  return Data.size() >= 16 && std::memcmp(Data.data(), Header, 16) == 0;
}

bool HeaderIs(const std::string& File, const unsigned char (&Header)[16]) {
  std::ifstream in(PlatformPath(File), std::ios::binary);
  std::string head(16, '\0');
  in.read(head.data(), 16);
  return in.gcount() == 16 && StartsWith(head, Header);
}

bool PathExists(const std::string& Path) { return PlatformFileFacts(Path, false).Exists; }

// The header's page size (bytes 16-17; 1 means 65536) and page count
// (bytes 28-31); 0 when it does not hold them.
long long DeclaredSize(const std::string& Head) {
  if (Head.size() < 100) return 0;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(Head[i]); };
  long long page = (b(16) << 8) | b(17);
  if (page == 1) page = 65536;
  const long long count = (static_cast<long long>(b(28)) << 24) | (b(29) << 16) | (b(30) << 8) | b(31);
  return page * count;
}

std::string ReadFault(sqlite3* Db) {
  const int code = sqlite3_errcode(Db) & 0xff;
  if (code == SQLITE_NOTADB) return "题库文件的内容已被破坏，无法作为数据库读取";
  if (code == SQLITE_CORRUPT) return "题库文件已损坏（数据库结构不完整）";
  return std::string("题库文件无法读取：") + sqlite3_errmsg(Db);
}

// Runs Sql, whose first column is text, and returns its first row; Ok is
// false (and Fault says why) when it failed.
std::string FirstText(sqlite3* Db, const char* Sql, bool& Ok, std::string& Fault, const std::string& Param = "") {
  sqlite3_stmt* stmt = nullptr;
  std::string text;
  Ok = false;
  if (sqlite3_prepare_v2(Db, Sql, -1, &stmt, nullptr) == SQLITE_OK) {
    if (!Param.empty()) sqlite3_bind_text(stmt, 1, Param.c_str(), -1, SQLITE_TRANSIENT);
    const int step = sqlite3_step(stmt);
    if (step == SQLITE_ROW || step == SQLITE_DONE) {
      Ok = true;
      if (step == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
  }
  if (!Ok) Fault = ReadFault(Db);
  sqlite3_finalize(stmt);
  return text;
}

// Every table the program reads, with every column it reads; "" when the
// bank has them all.
std::string SchemaFault(sqlite3* Db, const std::vector<TTableDef>& Tables) {
  for (const TTableDef& t : Tables) {
    bool ok = false;
    std::string fault;
    const std::string found = FirstText(
        Db, "SELECT name FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE", ok, fault, t.Name);
    if (!ok) return fault;
    if (found.empty()) {
      if (SameText(t.Name, "AppInfo")) return "题库中缺少软件信息表（AppInfo），不是完整的题库";
      return "题库中缺少" + t.Name + "表，不是完整的题库";
    }
    for (const TColumnDef& c : t.Columns) {
      if (SameText(t.Name, "UserSetting") && SameText(c.Name, "LastCptID")) continue;
      const std::string has =
          FirstText(Db, ("SELECT name FROM pragma_table_info('" + found + "') WHERE name=?1 COLLATE NOCASE").c_str(),
                    ok, fault, c.Name);
      if (!ok) return fault;
      if (has.empty()) return "题库的" + t.Name + "表缺少" + c.Name + "列，表的结构已被改动";
    }
  }
  return std::string();
}

bool Intact(const std::string& DbFileName) {
  UnlockDbHeader(DbFileName);
  const bool ok = BackUpFileIntact(DbFileName);
  LockDbHeader(DbFileName);
  return ok;
}

void RemoveWithCompanions(const std::string& File) {
  PlatformRemoveFile(File);
  for (const char* c : Companions) PlatformRemoveFile(File + c);
}

// Moves the bank and the files SQLite keeps beside it to Aside (same
// suffixes), all or none: a journal left behind would be rolled into the
// next file of the bank's name, and one moved without its bank is lost.
void MoveAside(const std::string& DbFileName, const std::string& Aside) {
  if (!PlatformReplaceFile(DbFileName, Aside))
    throw EInstallError("无法把损坏的题库移开：" + DbFileName + "（" + FileErrorText(errno) + "）");
  std::vector<std::string> moved;
  for (const char* c : Companions) {
    if (!PathExists(DbFileName + c)) continue;
    if (!PlatformReplaceFile(DbFileName + c, Aside + c)) {
      const int err = errno;
      for (const std::string& m : moved) PlatformReplaceFile(Aside + m, DbFileName + m);
      PlatformReplaceFile(Aside, DbFileName);
      throw EInstallError("无法把损坏的题库移开：" + DbFileName + c + "（" + FileErrorText(err) + "）");
    }
    moved.emplace_back(c);
  }
}

void MoveBack(const std::string& DbFileName, const std::string& Aside) {
  PlatformReplaceFile(Aside, DbFileName);
  for (const char* c : Companions)
    if (PathExists(Aside + c)) PlatformReplaceFile(Aside + c, DbFileName + c);
}

// The working files of a recovery (below) that a killed run left in the
// backups' folder: ".damaged-<pid>.db", ".salvage-<pid>.part" and their side
// files, whose process is gone.
void RemoveDeadRecoveryFiles(const std::string& Dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(PlatformPath(Dir), ec)) {
    const std::string name = PlatformPathText(e.path().filename());
    size_t at = 0;
    for (const char* prefix : {".damaged-", ".salvage-"})
      if (name.rfind(prefix, 0) == 0) at = std::strlen(prefix);
    if (at == 0) continue;
    const long pid = std::strtol(name.c_str() + at, nullptr, 10);
    if (pid > 0 && pid != PlatformProcessId() && !PlatformProcessAlive(pid))
      PlatformRemoveFile(PlatformPathText(e.path()));
  }
}

// A copy of the damaged file (with its journal) that SQLite may read and
// roll back, with the standard header; "" when it cannot be made. The damaged
// file itself stays exactly as it was found.
std::string ReadableCopy(const std::string& DbFileName, const std::string& Aside) {
  const std::string dir = AutoBackupDir(DbFileName);
  if (!DirectoryExists(dir) && !PlatformMakePrivateFolder(dir)) return std::string();
  RemoveDeadRecoveryFiles(dir);
  const std::string copy = dir + "/.damaged-" + std::to_string(PlatformProcessId()) + ".db";
  RemoveWithCompanions(copy);
  for (const std::string suffix : {"", "-journal", "-wal"}) {
    if (!PathExists(Aside + suffix)) continue;
    if (!PlatformCopyFile(Aside + suffix, copy + suffix, false)) {
      RemoveWithCompanions(copy);
      return std::string();
    }
  }
  if (HeaderIs(copy, LockedDbHeader)) UnlockDbHeader(copy);
  return copy;
}

// The learner's tables of the damaged file as a .bib beside the automatic
// backups; "" when they cannot all be read or the copy fails its check.
std::string SalvageLearnerData(const std::string& DbFileName, const std::string& Aside) {
  const std::string dir = AutoBackupDir(DbFileName);
  if (!DirectoryExists(dir) && !PlatformMakePrivateFolder(dir)) return std::string();
  const std::string file = dir + "/.salvage-" + std::to_string(PlatformProcessId()) + ".part";
  RemoveWithCompanions(file);
  try {
    // The backup path copies from Globe's bank: here, the damaged one.
    SetGlobeForHome(ExtractFilePath(DbFileName) + "../");
    Globe->DbFileName = Aside;
    BackUpLearnerData(file);
    DoneGlobe();
  } catch (const std::exception&) {
    DoneGlobe();
    RemoveWithCompanions(file);
    return std::string();
  }
  if (BackUpFileIntact(file)) return file;
  RemoveWithCompanions(file);
  return std::string();
}

// Takes over into the new bank the tests of the damaged file that came after
// the restored backup: their History and ReplyLog rows, and the marks they
// left on their questions and chapters. The notebook is derived again from
// the replies, which now hold those tests. All or nothing; returns how many
// tests were taken over, -1 when the damaged file could not give them.
int CarryOverTests(const std::string& DbFileName, const std::string& Aside) {
  sqlite3* db = nullptr;
  int carried = -1;
  if (sqlite3_open_v2(DbFileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  sqlite3_busy_timeout(db, BusyTimeout());
  const auto exec = [&](const std::string& Sql) {
    return sqlite3_exec(db, Sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  sqlite3_stmt* attach = nullptr;
  bool ok = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS Old", -1, &attach, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(attach, 1, Aside.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(attach) == SQLITE_DONE;
  sqlite3_finalize(attach);
  if (ok && exec("BEGIN IMMEDIATE")) {
    const std::string history = BankTable("History").ColumnList();
    const std::string replies = BankTable("ReplyLog").ColumnList();
    const std::string newer =
        "(SELECT [HistoryID] FROM Old.[History] WHERE [HistoryID]>(SELECT IFNULL(MAX([HistoryID]),0) "
        "FROM main.[History]))";
    // The keys of the new rows are the old ones: the damaged file made them
    // from the same history as the backup, so they follow its largest.
    ok = exec("CREATE TEMP TABLE [Carried] AS SELECT [HistoryID] FROM " + newer) &&
         exec("INSERT INTO main.[History] (" + history + ") SELECT " + history +
              " FROM Old.[History] WHERE [HistoryID] IN (SELECT [HistoryID] FROM temp.[Carried])") &&
         exec("INSERT INTO main.[ReplyLog] (" + replies + ") SELECT " + replies +
              " FROM Old.[ReplyLog] WHERE [HistoryID] IN (SELECT [HistoryID] FROM temp.[Carried]) AND "
              "[ReplyLogID]>(SELECT IFNULL(MAX([ReplyLogID]),0) FROM main.[ReplyLog])") &&
         exec(
             "UPDATE main.[AllTest] SET [TestedNum]=o.[TestedNum],[IsRight]=o.[IsRight] FROM Old.[AllTest] o WHERE "
             "o.[AllTestID]=main.[AllTest].[AllTestID] AND o.[AllTestID] IN (SELECT [AllTestID] FROM Old.[ReplyLog] "
             "WHERE [HistoryID] IN (SELECT [HistoryID] FROM temp.[Carried]))") &&
         exec(
             "UPDATE main.[Chapter] SET [TestedNum]=o.[TestedNum] FROM Old.[Chapter] o WHERE "
             "o.[CptID]=main.[Chapter].[CptID] AND o.[CptID] IN (SELECT [Cptid] FROM Old.[History] WHERE [HistoryID] "
             "IN (SELECT [HistoryID] FROM temp.[Carried]))");
    if (ok) {
      bool read = false;
      std::string fault;
      carried = std::atoi(FirstText(db, "SELECT COUNT(*) FROM temp.[Carried]", read, fault).c_str());
      ok = read;
    }
    if (ok && carried > 0)
      for (const std::string& t : NotebookTableNames()) ok = ok && exec("DROP TABLE IF EXISTS main.[" + t + "]");
    if (!(ok && exec("COMMIT"))) {
      exec("ROLLBACK");
      carried = -1;
    }
  }
  sqlite3_close(db);
  return carried;
}

}  // namespace

bool BankHeaderLocked(const std::string& DbFileName) { return HeaderIs(DbFileName, LockedDbHeader); }

std::string SettleBankJournal(const std::string& DbFileName) {
  if (!PathExists(DbFileName + "-journal") && !PathExists(DbFileName + "-wal")) return std::string();
  sqlite3* db = nullptr;
  std::string problem;
  if (sqlite3_open_v2(DbFileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    problem = std::string("题库文件无法打开：") + (db ? sqlite3_errmsg(db) : "");
  } else {
    sqlite3_busy_timeout(db, BusyTimeout());
    if (sqlite3_exec(db, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
      const int code = sqlite3_errcode(db) & 0xff;
      if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM || code == SQLITE_IOERR)
        problem = "上次退出时有一次写入没有完成，需要撤销，但题库文件或它所在的文件夹" + ExtractFilePath(DbFileName) +
                  "不能写入（" + sqlite3_errmsg(db) + "）。请让这个文件夹可以写入后重新启动";
      else if (code == SQLITE_BUSY)
        problem = "题库文件正被另一个程序使用，等了几秒仍没有空出来。请关闭其他知行题苑后重新启动";
      else
        problem = ReadFault(db);
    }
  }
  sqlite3_close(db);
  return problem;
}

std::string DescribeBankFileDamage(const std::string& DbFileName) {
  const TPlatformFileFacts facts = PlatformFileFacts(DbFileName);
  if (!facts.Exists) return "题库文件不存在（" + FileErrorText(errno) + "）";
  if (!facts.Regular) return "题库文件不是普通文件";
  std::ifstream in(PlatformPath(DbFileName), std::ios::binary);
  if (!in) return "题库文件无法读取（" + FileErrorText(errno) + "）";
  std::string head(100, '\0');
  in.read(head.data(), 100);
  head.resize(static_cast<size_t>(in.gcount()));
  if (head.empty()) return "题库文件是空的（0字节），可能在复制或保存时被截断";
  if (!StartsWith(head, StandardDbHeader) && !StartsWith(head, LockedDbHeader))
    return "题库文件不是本软件的题库，可能已被其他数据覆盖";
  const long long declared = DeclaredSize(head);
  if (declared > facts.Size)
    return "题库文件不完整：应有" + std::to_string(declared) + "字节，只有" + std::to_string(facts.Size) +
           "字节，可能在复制或保存时被截断";

  // A locked bank cannot be read by SQLite without writing its header, and
  // start-up unlocks it right after this check; what lies behind the header
  // is looked at once it is the standard one.
  if (StartsWith(head, LockedDbHeader)) return std::string();
  if (std::string settle = SettleBankJournal(DbFileName); !settle.empty()) return settle;
  std::string problem;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DbFileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    problem = std::string("题库文件无法打开：") + (db ? sqlite3_errmsg(db) : "");
  } else {
    bool ok = false;
    const std::string found =
        FirstText(db, "SELECT name FROM sqlite_master WHERE type='table' AND name='AppInfo'", ok, problem);
    if (ok && found.empty()) problem = "题库中缺少软件信息表（AppInfo），不是完整的题库";
  }
  sqlite3_close(db);
  return problem;
}

std::string DescribeBankContentDamage(const std::string& DbFileName, const std::vector<TTableDef>& Tables) {
  std::string problem;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(DbFileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    problem = std::string("题库文件无法打开：") + (db ? sqlite3_errmsg(db) : "");
  } else {
    sqlite3_busy_timeout(db, BusyTimeout());
    problem = SchemaFault(db, Tables);
    if (problem.empty()) {
      bool ok = false;
      const std::string check = FirstText(db, "PRAGMA quick_check(1)", ok, problem);
      if (ok && check != "ok") problem = "题库文件已损坏（" + check + "）";
    }
  }
  sqlite3_close(db);
  return problem;
}

std::string DescribeBankDamage(const std::string& DbFileName) {
  if (std::string problem = DescribeBankFileDamage(DbFileName); !problem.empty()) return problem;
  if (BankHeaderLocked(DbFileName)) return std::string();
  return DescribeBankContentDamage(DbFileName, BankTables());
}

TRecoverResult RecoverBank(const std::string& DbFileName, const std::string& ShippedDb,
                           const std::vector<std::string>& Backups) {
  const std::string dir = ExtractFilePath(DbFileName);
  const std::string stamp = Stamp();
  TRecoverResult r;
  r.Aside = dir + "Maindb-damaged-" + stamp + ".db";
  for (int i = 2; PathExists(r.Aside); ++i) r.Aside = dir + "Maindb-damaged-" + stamp + "-" + std::to_string(i) + ".db";
  MoveAside(DbFileName, r.Aside);
  const std::string look = ReadableCopy(DbFileName, r.Aside);
  try {
    const std::string salvage = look.empty() ? std::string() : SalvageLearnerData(DbFileName, look);
    std::vector<std::string> sources;
    if (!salvage.empty()) sources.push_back(salvage);
    for (const std::string& b : Backups)
      if (BackUpFileIntact(b)) sources.push_back(b);
    std::string lastFault = "没有可以用来恢复的备份";
    for (const std::string& source : sources) {
      try {
        InstallBankCopy(ShippedDb, DbFileName, source);
      } catch (const std::exception& e) {
        lastFault = e.what();
        continue;
      }
      int carried = 0;
      if (source != salvage) {
        UnlockDbHeader(DbFileName);
        carried = look.empty() ? -1 : CarryOverTests(DbFileName, look);
        LockDbHeader(DbFileName);
      }
      if (!Intact(DbFileName)) {
        RemoveWithCompanions(DbFileName);
        lastFault = "恢复出的题库没有通过完整性检查";
        continue;
      }
      r.Salvaged = source == salvage;
      r.Source = r.Salvaged ? std::string() : source;
      r.CarriedTests = carried;
      if (!salvage.empty()) RemoveWithCompanions(salvage);
      if (!look.empty()) RemoveWithCompanions(look);
      return r;
    }
    if (!salvage.empty()) RemoveWithCompanions(salvage);
    // Without a backup, the tests the damaged file can still give are worth
    // a bank of their own.
    if (!look.empty()) {
      InstallBankCopy(ShippedDb, DbFileName, "");
      UnlockDbHeader(DbFileName);
      const int carried = CarryOverTests(DbFileName, look);
      LockDbHeader(DbFileName);
      if (carried > 0 && Intact(DbFileName)) {
        r.CarriedTests = carried;
        RemoveWithCompanions(look);
        return r;
      }
      RemoveWithCompanions(DbFileName);
    }
    throw EInstallError("题库无法恢复：" + lastFault + "。损坏的题库文件没有改动。");
  } catch (...) {
    if (!look.empty()) RemoveWithCompanions(look);
    RemoveWithCompanions(DbFileName);
    MoveBack(DbFileName, r.Aside);
    throw;
  }
}
