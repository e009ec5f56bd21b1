// Tests of the start-up diagnosis of a bank file and of rebuilding a
// damaged bank from the shipped one and an automatic backup.
#include "storage/clsBankHealth.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/clsEncryptDataBase.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsInstallation.h"
#include "storage/clsLanBs_DbBackUp.h"
#include "storage/clsLanDb_SQLite.h"
#include "storage/clsAutoBackup.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "support/TestProcess.h"
#include "platform/clsPlatformFile.h"

namespace fs = std::filesystem;

namespace {

// One chapter with a single two-choice question, which is enough for TFixtureBank to build a bank.
const char* const kChapter = "== 1\nQ: 一加一等于\nA: 1\nB: 2\nAnswer: B\n";

std::string ReadAll(const std::string& File) {
  std::ifstream in(PlatformPath(File), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders and replaces the whole file.
void Write(const std::string& File, const std::string& Bytes) {
  fs::create_directories(fs::path(File).parent_path());
  std::ofstream(PlatformPath(File), std::ios::binary) << Bytes;
}

bool StartsWith(const std::string& S, const std::string& P) { return S.rfind(P, 0) == 0; }

// The bytes of Bank after Sql ran on a copy of it.
std::string WithSql(const TFixtureDir& D, const std::string& Bank, const std::string& Sql) {
  // Works on a temporary copy and removes it afterwards, so the result is only the bytes of Bank
  // as Sql leaves them.
  const std::string file = D.Path() + "with-sql.db";
  Write(file, Bank);
  ExecOnFile(file, Sql);
  std::string bytes = ReadAll(file);
  fs::remove(file);
  return bytes;
}

// Bank with page Page (1-based) filled with bytes no b-tree page starts with.
std::string OverwritePage(std::string Bank, int Page) {
  // The page size is the big-endian 16-bit value at header bytes 16 and 17. With 4096-byte pages,
  // page 3 starts at byte 8192. 0x7f is none of the SQLite b-tree page type bytes 2, 5, 10 and 13.
  const size_t size = (static_cast<unsigned char>(Bank[16]) << 8) | static_cast<unsigned char>(Bank[17]);
  Bank.replace((Page - 1) * size, size, std::string(size, '\x7f'));
  return Bank;
}

// Leaves Db as a program killed in the middle of a write leaves it: a
// transaction that changed many rows, some of its pages already written into
// the file, and its journal beside it, hot.
void KillMidWrite(const std::string& Db) {
  // A child process inserts 2001 rows (1000 to 3000) inside one transaction and dies before it
  // commits. With a cache of two pages, changed pages reach the file early and the journal is left
  // hot.
  TestRunChild([&] {
    sqlite3* db = nullptr;
    sqlite3_open(Db.c_str(), &db);
    // A tiny cache spills changed pages into the file before the commit.
    sqlite3_exec(db,
                 "PRAGMA cache_size=2; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i+1 FROM n WHERE "
                 "i<3000) INSERT INTO History SELECT i,printf('第%d次',i),1,1,'2026-12-01 08:00:00','2026-12-01 "
                 "08:05:00',-1,1,1,1,1,'2026-12-01' FROM n;",
                 nullptr, nullptr, nullptr);
    TestDieNow();
    return std::string();
  });
}

int CountRows(const std::string& Db, const std::string& Table) {
  TLanDb_SQLite db(Db);
  auto ds = db.GetDataSet("SELECT COUNT(*) FROM " + Table);
  ds->First();
  return ds->Fields(0).AsInteger();
}

}  // namespace

// A bank whose first 16 bytes are replaced by LockedDbHeader counts as sound, and a truncated bank
// is reported as incomplete whether locked or not. Each message is matched by its start only, and
// the file must keep its exact bytes after the check.
TEST(DescribeBankDamage, NamesWhatIsWrongWithTheFile) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  TFixtureDir d;
  const std::string good = ReadAll(bank.DbFileName());
  std::string locked = good;
  locked.replace(0, 16, reinterpret_cast<const char*>(LockedDbHeader), 16);
  struct Case {
    const char* Name;
    std::string Bytes;     // the file's content; "-" for no file
    const char* Expected;  // start of the description ("" = nothing wrong)
  };
  std::string noAppInfo;
  {
    Write(d.Path() + "x.db", good);
    ExecOnFile(d.Path() + "x.db", "DROP TABLE AppInfo;");
    noAppInfo = ReadAll(d.Path() + "x.db");
  }
  const Case cases[] = {
      {"sound", good, ""},
      {"sound and locked", locked, ""},
      {"missing", "-", "题库文件不存在"},
      {"empty", "", "题库文件是空的"},
      {"random bytes", std::string(4096, '\x5a'), "题库文件不是本软件的题库"},
      {"cut off", good.substr(0, 3000), "题库文件不完整：应有"},
      {"cut off and locked", locked.substr(0, 3000), "题库文件不完整：应有"},
      {"without AppInfo", noAppInfo, "题库中缺少软件信息表（AppInfo）"},
      {"pages overwritten", good.substr(0, 100) + std::string(good.size() - 100, '\x01'), "题库文件"},
      {"History dropped", WithSql(d, good, "DROP TABLE History;"), "题库中缺少History表"},
      {"History reshaped",
       WithSql(d, good, "DROP INDEX IF EXISTS IX_History_Date; ALTER TABLE History DROP COLUMN ReplyDate;"),
       "题库的History表缺少ReplyDate列"},
      {"one page in the middle overwritten", OverwritePage(good, 3), "题库文件已损坏"},
  };
  for (const Case& c : cases) {
    const std::string file = d.Path() + "case.db";
    fs::remove(file);
    // "-" stands for no file at all, so the case tests a missing bank.
    if (c.Bytes != "-") Write(file, c.Bytes);
    const std::string got = DescribeBankDamage(file);
    if (*c.Expected == '\0') {
      EXPECT_EQ(got, "") << c.Name;
    } else {
      EXPECT_TRUE(StartsWith(got, c.Expected)) << c.Name << ": " << got;
    }
    if (c.Bytes != "-") {
      EXPECT_EQ(ReadAll(file), c.Bytes) << c.Name << ": the file is only read";
    }
  }
}

TEST(RecoverBank, AFreshBankGetsTheBackupAndTheDamagedFileIsKept) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  TFixtureDir d;
  // The shipped copy is taken before the learner's data are added, so anything recovered beyond it
  // must come from the backup.
  const std::string shipped = d.Path() + "shipped.db";
  fs::copy_file(bank.DbFileName(), shipped);
  ExecOnFile(
      bank.DbFileName(),
      "INSERT INTO History VALUES (7,'第1章',1,1,'2026-12-01 08:00:00','2026-12-01 08:05:00',-1,1,1,1,1,'2026-12-01');"
      "UPDATE AllTest SET Star=5 WHERE AllTestID=1;");
  const std::string backups = bank.Home() + "Data/Backups/";
  fs::create_directories(backups);
  BackUpLearnerData(backups + "auto-20261201-090000.bib");
  // An invalid backup named as older, and a file that is not an automatic backup; the listing must
  // put the real backup first.
  Write(backups + "auto-20261130-090000.bib", "older");
  Write(backups + "notes.bib", "not an automatic one");
  DoneGlobe();

  const std::vector<TAutoBackupInfo> list = ListAutoBackups(bank.DbFileName());
  ASSERT_FALSE(list.empty());
  const TAutoBackupInfo newest = list.front();
  EXPECT_EQ(newest.FileName, backups + "auto-20261201-090000.bib");

  const std::string damaged = std::string(5000, '\x33');
  Write(bank.DbFileName(), damaged);
  // With nothing readable in the damaged file, the data come from the newest backup. Nothing is
  // salvaged, CarriedTests is -1, and the damaged bytes move unchanged to Data/Maindb-damaged-*.
  const TRecoverResult r = RecoverBank(bank.DbFileName(), shipped, {newest.FileName});
  const std::string aside = r.Aside;
  EXPECT_EQ(r.Source, newest.FileName);
  EXPECT_FALSE(r.Salvaged);
  EXPECT_EQ(r.CarriedTests, -1) << "nothing can be read from random bytes";
  EXPECT_EQ(ExtractFilePath(aside), bank.Home() + "Data/");
  EXPECT_TRUE(StartsWith(ExtractFileName(aside), "Maindb-damaged-")) << aside;
  EXPECT_EQ(ReadAll(aside), damaged);

  EXPECT_EQ(DescribeBankDamage(bank.DbFileName()), "");
  // The recovered bank is locked, which DescribeBankDamage accepts, so it is unlocked before this
  // connection reads it.
  UnlockDbHeader(bank.DbFileName());
  TLanDb_SQLite db(bank.DbFileName());
  auto ds =
      db.GetDataSet("SELECT (SELECT Caption FROM History WHERE HistoryID=7)||'/'||Star FROM AllTest WHERE AllTestID=1");
  ds->First();
  EXPECT_EQ(ds->Fields(0).AsString(), "第1章/5");
}

TEST(RecoverBank, ABackupThatCannotBeRestoredPutsTheDamagedFileBack) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  TFixtureDir d;
  const std::string shipped = d.Path() + "shipped.db";
  fs::copy_file(bank.DbFileName(), shipped);
  DoneGlobe();
  Write(d.Path() + "broken.bib", "not a backup at all, just text");
  Write(bank.DbFileName(), "damaged");
  // When the backup cannot be restored, the damaged bytes go back under the bank's name and no
  // aside copy remains.
  EXPECT_ANY_THROW(RecoverBank(bank.DbFileName(), shipped, {d.Path() + "broken.bib"}));
  EXPECT_EQ(ReadAll(bank.DbFileName()), "damaged");
  for (const auto& e : fs::directory_iterator(bank.Home() + "Data"))
    EXPECT_FALSE(StartsWith(e.path().filename().string(), "Maindb-damaged-")) << e.path();
}

TEST(SettleBankJournal, AWriteKilledHalfwayIsRolledBackBeforeTheBankIsJudged) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  DoneGlobe();
  const std::string db = bank.DbFileName();
  ExecOnFile(
      db,
      "INSERT INTO History VALUES (7,'第1章',1,1,'2026-12-01 08:00:00','2026-12-01 08:05:00',-1,1,1,1,1,'2026-12-01');");
  SKIP_WITHOUT_POSIX();
  KillMidWrite(db);
  ASSERT_TRUE(fs::exists(db + "-journal")) << "the kill leaves a journal";
  {
    // What a look through a read-only connection makes of it.
    sqlite3* ro = nullptr;
    sqlite3_open_v2(db.c_str(), &ro, SQLITE_OPEN_READONLY, nullptr);
    // A read-only connection cannot roll back a hot journal, so even a plain count fails.
    EXPECT_NE(sqlite3_exec(ro, "SELECT COUNT(*) FROM History", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(ro);
  }
  // DescribeBankDamage first rolls the journal back, which removes it. Only row 7, written before
  // the kill, is left, and a second settle finds nothing to do.
  EXPECT_EQ(DescribeBankDamage(db), "");
  EXPECT_FALSE(fs::exists(db + "-journal"));
  EXPECT_EQ(CountRows(db, "History"), 1) << "the half-written test is gone, the one before it kept";
  EXPECT_EQ(SettleBankJournal(db), "") << "nothing left to settle";
}

TEST(RecoverBank, TheJournalMovesAsideWithTheBankAndNeverReachesTheNewOne) {
  TFixtureBank bank({{"chapters/c1.txt", kChapter}});
  TFixtureDir d;
  const std::string shipped = d.Path() + "shipped.db";
  fs::copy_file(bank.DbFileName(), shipped);
  const std::string backups = bank.Home() + "Data/Backups/";
  fs::create_directories(backups);
  BackUpLearnerData(backups + "auto-20261201-090000.bib");
  DoneGlobe();
  const std::string db = bank.DbFileName();
  SKIP_WITHOUT_POSIX();
  KillMidWrite(db);
  // A damaged page besides, so that the bank is really replaced.
  std::string bytes = OverwritePage(ReadAll(db), 2);
  Write(db, bytes);
  const std::string journal = ReadAll(db + "-journal");
  // What a recovery killed before this one left: removed, since its process is gone.
  const long gone = TestGoneProcessId();
  // A .damaged-<process id>.db file, and its journal, from a process that has exited are removed
  // during recovery.
  const std::string dead = backups + ".damaged-" + std::to_string(gone) + ".db";
  Write(dead, "left by a killed recovery");
  Write(dead + "-journal", "its journal");

  const TRecoverResult r = RecoverBank(db, shipped, {backups + "auto-20261201-090000.bib"});
  // The journal goes aside with the damaged bytes, as Aside plus "-journal", so it is never
  // applied to the new bank. No dot-named working file stays in Backups.
  EXPECT_FALSE(fs::exists(db + "-journal"));
  EXPECT_EQ(ReadAll(r.Aside), bytes);
  EXPECT_EQ(ReadAll(r.Aside + "-journal"), journal) << "kept beside the damaged file, under its name";
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(dead + "-journal"));
  for (const auto& e : fs::directory_iterator(backups))
    EXPECT_EQ(e.path().filename().string().rfind('.', 0), std::string::npos) << "no working file left: " << e.path();
  EXPECT_EQ(DescribeBankDamage(db), "");
  UnlockDbHeader(db);
  EXPECT_EQ(DescribeBankDamage(db), "") << "the new bank passes every check";
}

// The learner's data come from the damaged file when it can still give them
// all, else from the newest backup that restores, with the tests after it
// carried over from the damaged file.
TEST(RecoverBank, TakesTheLearnersDataFromTheDamagedFileWhereItCan) {
  struct Case {
    const char* Name;
    const char* Damage;  // run on the damaged bank before recovery
    bool Salvaged;       // the data came whole from the damaged file
    int Carried;         // tests carried over after the backup
    bool Backup;         // an automatic backup is offered
  };
  const Case cases[] = {
      {"a question table lost", "DROP TABLE ATEST;", true, 0, true},
      {"a learner table lost", "DROP TABLE UserNote;", false, 1, true},
      // Without a backup the tests are still worth a bank of their own.
      {"a learner table lost, no backup", "DROP TABLE UserNote;", false, 2, false},
  };
  for (const Case& c : cases) {
    TFixtureBank bank({{"chapters/c1.txt", kChapter}});
    TFixtureDir d;
    const std::string shipped = d.Path() + "shipped.db";
    fs::copy_file(bank.DbFileName(), shipped);
    const std::string db = bank.DbFileName();
    ExecOnFile(db,
               "INSERT INTO History VALUES (7,'第1章',1,1,'2026-12-01 08:00:00','2026-12-01 "
               "08:05:00',-1,1,1,1,1,'2026-12-01');"
               "INSERT INTO ReplyLog VALUES (1,7,1,'NoChildTable',0,'B','A',1,0,'FALSE');");
    const std::string backups = bank.Home() + "Data/Backups/";
    fs::create_directories(backups);
    BackUpLearnerData(backups + "auto-20261201-090000.bib");
    DoneGlobe();
    // A test after the backup, then the damage.
    ExecOnFile(db,
               "INSERT INTO History VALUES (8,'第1章',1,1,'2026-12-02 08:00:00','2026-12-02 "
               "08:05:00',-1,1,1,1,1,'2026-12-02');"
               "INSERT INTO ReplyLog VALUES (2,8,1,'NoChildTable',0,'B','B',1,1,'TRUE');"
               "UPDATE AllTest SET TestedNum=2, IsRight='TRUE', Star=3 WHERE AllTestID=1;");
    ExecOnFile(db, c.Damage);
    // The bank is left locked, as a bank at rest is, and recovery must cope with that.
    LockDbHeader(db);

    const TRecoverResult r = RecoverBank(
        db, shipped,
        c.Backup ? std::vector<std::string>{backups + "auto-20261201-090000.bib"} : std::vector<std::string>{});
    EXPECT_EQ(r.Salvaged, c.Salvaged) << c.Name;
    EXPECT_EQ(r.CarriedTests, c.Carried) << c.Name;
    UnlockDbHeader(db);
    TLanDb_SQLite check(db);
    auto ds = check.GetDataSet(
        "SELECT (SELECT group_concat(HistoryID) FROM History)||'/'||(SELECT COUNT(*) FROM ReplyLog)||'/'||TestedNum||"
        "IsRight FROM AllTest WHERE AllTestID=1");
    ds->First();
    // Every route must end with both tests, both answers and the later marks (TestedNum 2, IsRight
    // TRUE).
    EXPECT_EQ(ds->Fields(0).AsString(), "7,8/2/2TRUE") << c.Name << ": both tests and their marks";
  }
}
