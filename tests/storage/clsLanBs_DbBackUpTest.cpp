// Tests of backup and restore of the learner's data: the round trip, what a
// restore keeps and ignores, files that are no backup, failures halfway in
// both directions, awkward paths and older databases.
#include "storage/clsLanBs_DbBackUp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/clsPlatformFile.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsBankSchema.h"
#include "storage/clsExamPlan.h"
#include "storage/clsLanDataSet.h"
#include "storage/clsLearnerDataVersion.h"
#include "storage/clsTestStyle.h"
#include "support/FixtureBank.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"
#include "support/TestProcess.h"

namespace {

// Three styles, two chapters, three questions, and learner data in every
// learner table, with texts that SQL must not mangle.
void Seed(const TTempBank& Bank) {
  Bank.AddStyle(1, "单选题", "ATEST", 1);
  Bank.AddStyle(2, "多选题", "XTEST", 2);
  Bank.AddStyle(3, "判断题", "PDTEST", 1);
  Bank.Exec(
      "INSERT INTO Chapter (CptID,SrcID,SbjID,Chapter,TestedNum) VALUES (1,1,1,'第一章',4),(2,1,1,'第二章',0);"
      "INSERT INTO AllTest (AllTestID,StyleID,TableID,SrcID,SbjID,CptID,TestedNum,IsFav,Star,UserNoteID,IsRight)"
      " VALUES (1,1,1,1,1,1,3,'TRUE',2,1,'TRUE'),(2,2,1,1,1,1,1,'FALSE',5,-1,'FALSE'),"
      "(3,3,1,1,1,2,0,'TRUE',0,2,'FALSE');"
      "UPDATE Style SET Score=2.5 WHERE StyleID=2;"
      "INSERT INTO History VALUES (1,'第一章',2,1,'2024-03-01 08:00:00','2024-03-01 08:10:00',-1,1,1,3,1,"
      "'2024-03-01'),(2,'模拟考试',1,0,'2024-03-02 09:00:00','2024-03-02 09:05:00',1,-1,2,1,0,'2024-03-02');"
      "INSERT INTO ReplyLog VALUES (1,1,1,'NoChildTable',0,'B','B',1,1,'TRUE'),"
      "(2,1,2,'NoChildTable',0,'ACD','A''C',2,0,'FALSE'),(3,2,3,'NoChildTable',0,'A',NULL,1,0,'FALSE');"
      "INSERT INTO UserNote VALUES (1,'记住：呼吸12～20次'),(2,'it''s [bracketed]');"
      "INSERT INTO ReportError VALUES (1,1,'B','C','题干有错字','TRUE','FALSE'),(2,3,'A',NULL,NULL,'FALSE','FALSE');"
      "UPDATE UserSetting SET TestBgColor='#FFEEDD', LastCptID=2;");
}

// Every learner column of the main database, row by row, with SQL's own
// quoting so that NULL, numbers and texts stay apart.
std::string LearnerDump(const TTempBank& Bank) {
  std::string out;
  for (const TTableDef& t : BankTables()) {
    std::string cols;
    for (const TColumnDef& c : t.Columns)
      if (c.Learner || t.Learner) cols += (cols.empty() ? "" : "||','||") + std::string("quote([") + c.Name + "])";
    if (cols.empty()) continue;
    auto rows = Bank.Query("SELECT " + cols + " AS R FROM [" + t.Name + "] ORDER BY 1");
    out += t.Name + ":\n";
    for (rows->First(); !rows->Eof(); rows->Next()) out += "  " + rows->Fields(0).AsString() + "\n";
  }
  return out;
}

// The learner's data of a freshly installed bank: nothing done yet.
void Wipe(const TTempBank& Bank) {
  Bank.Exec(
      "DELETE FROM History; DELETE FROM ReplyLog; DELETE FROM UserNote; DELETE FROM ReportError;"
      "UPDATE AllTest SET TestedNum=0,IsFav='FALSE',Star=0,UserNoteID=-1,IsRight='FALSE';"
      "UPDATE Chapter SET TestedNum=0; UPDATE Style SET Score=1; UPDATE UserSetting SET TestBgColor='';");
}

void ExecOn(const std::string& File, const std::string& SQL) {
  TLanDb_SQLite db(File);
  for (const std::string& s : SplitByText(SQL, ";"))
    if (!Trim(s).empty()) db.ExecSQL(s);
}

std::string ValueOn(const std::string& File, const std::string& SQL) {
  TLanDb_SQLite db(File);
  auto rows = db.GetDataSet(SQL);
  return rows->RecordCount() ? rows->Fields(0).AsString() : std::string();
}

class DbBackUpTest : public ::testing::Test {
 protected:
  void SetUp() override { Seed(Bank); }
  std::string BibFile(const std::string& Name = "备份.bib") const { return Dir.Path() + Name; }

  TTempBank Bank;
  TFixtureDir Dir;
};

TEST_F(DbBackUpTest, RoundTripBringsBackEveryLearnerColumnButLastCptID) {
  const std::string before = LearnerDump(Bank);
  BackUpLearnerData(BibFile());

  Wipe(Bank);
  Bank.Exec("UPDATE UserSetting SET LastCptID=1");
  ASSERT_NE(LearnerDump(Bank), before);
  RestoreLearnerData(BibFile());

  // LastCptID is the one setting a restore keeps from the current bank.
  Bank.Exec("UPDATE UserSetting SET LastCptID=2");
  EXPECT_EQ(LearnerDump(Bank), before);
  Bank.Exec("UPDATE UserSetting SET LastCptID=1");
  RestoreLearnerData(BibFile());
  EXPECT_EQ(Bank.Value("SELECT LastCptID FROM UserSetting"), "1");
}

TEST_F(DbBackUpTest, BackUpFileHoldsTheEightTablesAndNoQuestionText) {
  BackUpLearnerData(BibFile());
  TLanDb_SQLite db(BibFile());
  auto tables = db.GetDataSet("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY rowid");
  std::vector<std::string> names;
  for (tables->First(); !tables->Eof(); tables->Next()) names.push_back(tables->Fields(0).AsString());
  EXPECT_EQ(names, BackUpTableNames());
  EXPECT_EQ(ValueOn(BibFile(), "SELECT group_concat(name) FROM pragma_table_info('AllTest')"),
            "AllTestid,TestedNum,IsFav,Star,UserNoteID,IsRight");
  EXPECT_EQ(ValueOn(BibFile(), "SELECT Score FROM Style WHERE StyleID=2"), "2.5");
  EXPECT_EQ(ValueOn(BibFile(), "SELECT TestBgColor||'/'||LastCptID FROM UserSetting"), "#FFEEDD/2");
  // An ordinary SQLite file: the standard header, never the bank's lock.
  std::ifstream in(PlatformPath(BibFile()), std::ios::binary);
  std::string header(16, '\0');
  in.read(header.data(), 16);
  EXPECT_EQ(header, std::string("SQLite format 3\0", 16));
}

TEST_F(DbBackUpTest, RestoreIgnoresQuestionsTheBankLacksAndKeepsOthersItHas) {
  BackUpLearnerData(BibFile());
  Wipe(Bank);
  Bank.Exec(
      "DELETE FROM AllTest WHERE AllTestID=2; DELETE FROM Chapter WHERE CptID=2;"
      "INSERT INTO AllTest (AllTestID,StyleID,TableID,SrcID,SbjID,CptID,TestedNum,Star) VALUES (9,1,2,1,1,1,7,4)");
  RestoreLearnerData(BibFile());
  EXPECT_EQ(Bank.Value("SELECT group_concat(AllTestID||':'||TestedNum||IsFav||Star||UserNoteID||IsRight, ' ') FROM "
                       "(SELECT * FROM AllTest ORDER BY AllTestID)"),
            "1:3TRUE21TRUE 3:0TRUE02FALSE 9:7FALSE4-1FALSE");
  EXPECT_EQ(Bank.Value("SELECT group_concat(CptID||':'||TestedNum) FROM Chapter"), "1:4");
}

TEST_F(DbBackUpTest, RestoredScoresAreUsedAtOnce) {
  BackUpLearnerData(BibFile());
  Bank.Exec("UPDATE Style SET Score=1");
  {
    TTestStyle styles;  // fills the process-wide cache with the old score
    EXPECT_EQ(styles.GetStyleScore(2), 1);
    TTestStyle::FreeCache();
    EXPECT_EQ(styles.GetStyleScore(2), 1);
    RestoreLearnerData(BibFile());
    EXPECT_EQ(styles.GetStyleScore(2), 2.5);
  }
}

// Files that are no backup of ours, and a backup that fails in the middle of
// the restore: each is refused with the database error and the learner's
// data stay exactly as they were.
TEST_F(DbBackUpTest, RestoreOfDamagedOrForeignFileChangesNothing) {
  const struct {
    const char* Name;
    std::function<void(const std::string&)> Make;
  } Cases[] = {
      {"text file", [](const std::string& f) { std::ofstream(PlatformPath(f)) << "这不是数据库，只是一段文字。\n"; }},
      {"empty database", [](const std::string& f) { ExecOn(f, "CREATE TABLE Other (x)"); }},
      {"no ReportError",
       [](const std::string& f) {
         BackUpLearnerData(f);
         ExecOn(f, "DROP TABLE ReportError");
       }},
      {"no AllTest",
       [](const std::string& f) {
         BackUpLearnerData(f);
         ExecOn(f, "DROP TABLE AllTest");
       }},
      {"History of other columns",
       [](const std::string& f) {
         BackUpLearnerData(f);
         ExecOn(f, "DROP TABLE History; CREATE TABLE History (HistoryID INTEGER, Caption TEXT)");
       }},
      // Fails after the four whole tables have been replaced.
      {"bad mark late in the file",
       [](const std::string& f) {
         BackUpLearnerData(f);
         ExecOn(f, "DELETE FROM History; UPDATE AllTest SET IsFav='vielleicht' WHERE AllTestid=3");
       }},
      {"truncated file",
       [](const std::string& f) {
         BackUpLearnerData(f);
         std::filesystem::resize_file(PlatformPath(f), 1024);
       }},
  };
  const std::string before = LearnerDump(Bank);
  int n = 0;
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = BibFile("f" + std::to_string(++n) + ".bib");
    c.Make(file);
    EXPECT_THROW(RestoreLearnerData(file), ESQLiteException);
    EXPECT_EQ(LearnerDump(Bank), before);
  }
}

TEST_F(DbBackUpTest, RestoreOfMissingFileCreatesNothing) {
  EXPECT_THROW(RestoreLearnerData(BibFile("没有.bib")), ESQLiteException);
  EXPECT_FALSE(FileExists(BibFile("没有.bib")));
}

TEST_F(DbBackUpTest, RestoreFromTheBankItselfLosesNothing) {
  const std::string before = LearnerDump(Bank);
  try {
    RestoreLearnerData(Bank.DbFileName());
  } catch (const ESQLiteException&) {
    // refused is as good as a no-op
  }
  EXPECT_EQ(LearnerDump(Bank), before);
  // Under another spelling of its path too, and refused at once, in words.
  const std::string other = Bank.Home() + "Data/../Data/Maindb.db";
  try {
    RestoreLearnerData(other);
    ADD_FAILURE() << "restored";
  } catch (const EBackUpRefused& e) {
    EXPECT_EQ(std::string(e.what()), "文件" + other + "是题库文件本身，不是数据备份文件，无法还原。");
  }
  EXPECT_EQ(LearnerDump(Bank), before);
}

TEST_F(DbBackUpTest, FailedBackUpLeavesNoFileThatCouldBeRestored) {
  Bank.Exec("DROP TABLE ReportError");  // the last table copied
  EXPECT_THROW(BackUpLearnerData(BibFile()), ESQLiteException);
  EXPECT_FALSE(FileExists(BibFile()));
}

TEST_F(DbBackUpTest, BackUpIntoAnExistingBackUpFailsAndKeepsThatFile) {
  BackUpLearnerData(BibFile());
  const std::string history = ValueOn(BibFile(), "SELECT COUNT(*) FROM History");
  Bank.Exec("DELETE FROM History");
  EXPECT_THROW(BackUpLearnerData(BibFile()), ESQLiteException);
  ASSERT_TRUE(FileExists(BibFile()));
  EXPECT_EQ(ValueOn(BibFile(), "SELECT COUNT(*) FROM History"), history);
}

// The notebook's tables as the notebook makes them, with one entry and the
// mastery count 3.
void AddNotebook(const TTempBank& Bank) {
  for (const std::string& sql : NotebookTableSQL()) Bank.Exec(sql);
  Bank.Exec(
      "INSERT INTO WrongBook VALUES (2,3,1,2,'2024-03-05','2024-03-02 09:05:00',2,2,'FALSE');"
      "INSERT INTO WrongBookSetting VALUES (3);");
}

TEST_F(DbBackUpTest, NotebookTravelsAndAnOlderFileLeavesItToBeDerivedAgain) {
  AddNotebook(Bank);
  BackUpLearnerData(BibFile());
  EXPECT_EQ(ValueOn(BibFile(), "PRAGMA user_version"), IntToStr(BackUpFormatLearnerOnly));
  EXPECT_EQ(ValueOn(BibFile(), "SELECT AllTestID||'/'||WrongNum||'/'||DueDate FROM WrongBook"), "2/3/2024-03-05");

  Bank.Exec("DELETE FROM WrongBook; UPDATE WrongBookSetting SET MasteryCount=5;");
  const uint64_t version = LearnerDataVersion();
  RestoreLearnerData(BibFile());
  EXPECT_GT(LearnerDataVersion(), version) << "figures derived from the learner's data are read again";
  EXPECT_EQ(Bank.Value("SELECT AllTestID||'/'||RightStreak||'/'||Removed FROM WrongBook"), "2/1/FALSE");
  EXPECT_EQ(Bank.Value("SELECT MasteryCount FROM WrongBookSetting"), "3");

  // A file from before the notebook: its history restores, and the bank's
  // notebook goes, to be derived from that history when next opened.
  const std::string older = BibFile("旧备份.bib");
  Bank.Exec("DROP TABLE WrongBook; DROP TABLE WrongBookSetting;");
  BackUpLearnerData(older);
  ExecOn(older, "PRAGMA user_version=0");
  AddNotebook(Bank);
  RestoreLearnerData(older);
  EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'WrongBook%'"), "0");
  EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM History"), "2");
}

TEST_F(DbBackUpTest, ExamPlanTravelsAndOlderFilesLeaveTheBanksOwn) {
  TExamPlan().Write({EncodeDate(2027, 5, 22), 75});
  BackUpLearnerData(BibFile());
  EXPECT_EQ(ValueOn(BibFile(), "SELECT ExamDate||'/'||TargetRate FROM ExamPlan"), "2027-05-22/75");

  TExamPlan().Write({EncodeDate(2028, 1, 9), 90});
  const uint64_t version = LearnerDataVersion();
  RestoreLearnerData(BibFile());
  EXPECT_GT(LearnerDataVersion(), version);
  TExamPlanRec plan = TExamPlan().Read();
  EXPECT_EQ(FormatDateText(plan.ExamDate) + "/" + IntToStr(plan.TargetRate), "2027-05-22/75");

  // Files of the formats before the plan (with and without the notebook's
  // tables) restore their history and leave the date the learner has set.
  for (int format : {0, 1}) {
    const std::string older = BibFile(Format("旧备份%d.bib", format));
    Bank.Exec("DROP TABLE ExamPlan");
    BackUpLearnerData(older);
    ExecOn(older, Format("PRAGMA user_version=%d", format));
    TExamPlan().Write({EncodeDate(2028, 1, 9), 90});
    Bank.Exec("DELETE FROM History");
    RestoreLearnerData(older);
    EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM History"), "2") << format;
    plan = TExamPlan().Read();
    EXPECT_EQ(FormatDateText(plan.ExamDate) + "/" + IntToStr(plan.TargetRate), "2028-01-09/90") << format;
  }
}

TEST_F(DbBackUpTest, AFileOfANewerFormatIsRefusedBeforeAnythingChanges) {
  AddNotebook(Bank);
  BackUpLearnerData(BibFile());
  ExecOn(BibFile(), Format("PRAGMA user_version=%d", BackUpFormatVersion + 1));
  Wipe(Bank);
  const std::string before = LearnerDump(Bank);
  try {
    RestoreLearnerData(BibFile());
    FAIL() << "a newer file was restored";
  } catch (const ESQLiteException& e) {
    EXPECT_EQ(std::string(e.what()),
              Format("backup format %d is newer than %d", BackUpFormatVersion + 1, BackUpFormatVersion));
  }
  EXPECT_EQ(LearnerDump(Bank), before);
  EXPECT_EQ(Bank.Value("SELECT MasteryCount FROM WrongBookSetting"), "3");
}

TEST(DbBackUpPathTest, BankInAFolderWithChineseQuoteAndBracketAttaches) {
  TTempBank bank;
  Seed(bank);
  const std::string before = LearnerDump(bank);
  TFixtureDir dir;
  const std::string home = dir.Path() + "我的 题库 it's [v2]/";
  ASSERT_TRUE(PlatformMakePrivateFolder(home));
  ASSERT_TRUE(PlatformMakePrivateFolder(home + "Data"));
  {
    std::ifstream in(PlatformPath(bank.DbFileName()), std::ios::binary);
    std::ofstream out(PlatformPath(home + "Data/Maindb.db"), std::ios::binary);
    out << in.rdbuf();
  }
  SetGlobeForHome(home);
  const std::string bib = dir.Path() + "备份 'a'].bib";
  BackUpLearnerData(bib);
  ExecOn(home + "Data/Maindb.db", "DELETE FROM History; UPDATE AllTest SET Star=0");
  RestoreLearnerData(bib);
  SetGlobeForHome(bank.Home());
  EXPECT_EQ(ValueOn(home + "Data/Maindb.db", "SELECT COUNT(*) FROM History"), "2");
  EXPECT_EQ(ValueOn(home + "Data/Maindb.db", "SELECT group_concat(Star) FROM AllTest"), "2,5,0");
  EXPECT_EQ(LearnerDump(bank), before);  // the other bank was never touched
}

TEST(DbBackUpOldBankTest, BankWithoutLastCptIDBacksUpAndRestores) {
  TTempBank bank(/*WithLastCptID=*/false);
  bank.Exec("UPDATE UserSetting SET TestBgColor='#123456'; INSERT INTO UserNote VALUES (1,'旧笔记')");
  TFixtureDir dir;
  BackUpLearnerData(dir.Path() + "old.bib");
  EXPECT_EQ(ValueOn(dir.Path() + "old.bib", "SELECT TestBgColor||'/'||LastCptID FROM UserSetting"), "#123456/-1");
  bank.Exec("UPDATE UserSetting SET TestBgColor=''; DELETE FROM UserNote");
  RestoreLearnerData(dir.Path() + "old.bib");
  EXPECT_EQ(bank.Value("SELECT TestBgColor FROM UserSetting"), "#123456");
  EXPECT_EQ(bank.Value("SELECT UserNote FROM UserNote"), "旧笔记");
}

}  // namespace

namespace {

// Learner data of versions before and after this one: tables are copied by
// the columns both sides have.
TEST(DbBackUpColumnsTest, EveryLearnerColumnOfTheSchemaTravelsAndOlderFilesStillRestore) {
  TTempBank bank;
  Seed(bank);
  TFixtureDir dir;
  const std::string bib = dir.Path() + "b.bib";
  BackUpLearnerData(bib);
  // Whatever learner column the schema holds is in the file.
  for (const char* table : {"History", "ReplyLog", "UserNote", "UserSetting", "ReportError"}) {
    std::string want;
    for (const TColumnDef& c : BankTable(table).Columns) want += (want.empty() ? "" : ",") + c.Name;
    EXPECT_EQ(ValueOn(bib, std::string("SELECT group_concat(name) FROM pragma_table_info('") + table + "')"), want)
        << table;
  }

  // A bank with columns a file does not have (a later version's, as an
  // older file meets them): the bank backs up, and the file restores into
  // it, whole rows taking the new column's default and the setting kept.
  bank.Exec(
      "ALTER TABLE ReplyLog ADD COLUMN Later INTEGER DEFAULT 7 NOT NULL;"
      "ALTER TABLE UserSetting ADD COLUMN Later TEXT DEFAULT 'x' NOT NULL");
  const std::string bib2 = dir.Path() + "c.bib";
  BackUpLearnerData(bib2);
  EXPECT_EQ(ValueOn(bib2, "SELECT TestBgColor FROM UserSetting"), "#FFEEDD");
  Wipe(bank);
  bank.Exec("UPDATE UserSetting SET Later='y'");
  RestoreLearnerData(bib);
  EXPECT_EQ(bank.Value("SELECT COUNT(*)||'/'||SUM(Later) FROM ReplyLog"), "3/21");
  EXPECT_EQ(bank.Value("SELECT UserNote FROM UserNote WHERE UserNoteID=2"), "it's [bracketed]");
  EXPECT_EQ(bank.Value("SELECT TestBgColor||'/'||Later||'/'||LastCptID FROM UserSetting"), "#FFEEDD/y/2");

  // A file of a later version, with a column this one does not know.
  ExecOn(bib, "ALTER TABLE History ADD COLUMN Newer TEXT");
  Wipe(bank);
  RestoreLearnerData(bib);
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM History"), "2");

  // But a file lacking a column the format has always had is no backup.
  ExecOn(bib, "ALTER TABLE ReplyLog DROP COLUMN Reply");
  EXPECT_THROW(RestoreLearnerData(bib), ESQLiteException);
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM History"), "2");
}

}  // namespace

namespace {

// The learner's data a restore replaces, the notebook's and the plan's
// included: what a refused restore must leave exactly as it was.
std::string FullDump(const TTempBank& Bank) {
  std::string out = LearnerDump(Bank);
  for (const char* sql : {"SELECT quote(AllTestID)||','||quote(DueDate)||','||quote(Removed) FROM WrongBook",
                          "SELECT quote(MasteryCount) FROM WrongBookSetting",
                          "SELECT quote(ExamDate)||','||quote(TargetRate) FROM ExamPlan"}) {
    auto rows = Bank.Query(sql);
    for (rows->First(); !rows->Eof(); rows->Next()) out += rows->Fields(0).AsString() + "\n";
  }
  return out;
}

// Each value below breaks a window once restored (history and analysis read
// the dates, the notebook its booleans, the main page the review count...):
// the file is refused before anything is written, naming the table, the
// row, the column and the value, and the bank stays exactly as it was.
TEST_F(DbBackUpTest, ValuesTheProgramCouldNotReadAreRefusedWithTheirPlace) {
  AddNotebook(Bank);
  TExamPlan().Write({EncodeDate(2027, 5, 22), 75});
  const std::string prefix = "备份文件中";
  const struct {
    const char* SQL;
    std::string Reason;
  } Cases[] = {
      {"UPDATE History SET ReplyDate='garbage' WHERE HistoryID=2",
       "History表第2行的ReplyDate不是有效的日期（garbage）"},
      {"UPDATE History SET ReplyStartTime='2024-02-30 08:00:00' WHERE HistoryID=1",
       "History表第1行的ReplyStartTime不是有效的日期（2024-02-30 08:00:00）"},
      {"UPDATE History SET ReplyEndTime='2024-03-01 24:10:00' WHERE HistoryID=1",
       "History表第1行的ReplyEndTime不是有效的日期（2024-03-01 24:10:00）"},
      {"UPDATE History SET ReplyDate=45000.5 WHERE HistoryID=1", "History表第1行的ReplyDate不是有效的日期（45000.5）"},
      {"UPDATE History SET TestNum='zwei' WHERE HistoryID=2", "History表第2行的TestNum不是有效的整数（zwei）"},
      {"UPDATE History SET UserScore='viel' WHERE HistoryID=1", "History表第1行的UserScore不是有效的数字（viel）"},
      {"UPDATE History SET Score=9e999 WHERE HistoryID=1", "History表第1行的Score不是有效的数字（Inf）"},
      // Of two faults in a table, the earlier row is named.
      {"UPDATE History SET TestKind='x' WHERE HistoryID=2; UPDATE History SET ReplyDate='bad' WHERE HistoryID=1",
       "History表第1行的ReplyDate不是有效的日期（bad）"},
      {"UPDATE ReplyLog SET IsRight='maybe' WHERE ReplyLogID=3",
       "ReplyLog表第3行的IsRight不是有效的逻辑值（maybe），只能是TRUE或FALSE"},
      {"UPDATE ReplyLog SET HistoryID=77 WHERE ReplyLogID=2",
       "ReplyLog表第2行的HistoryID（77）在History表中没有对应的记录"},
      {"UPDATE ReplyLog SET Score='' WHERE ReplyLogID=1", "ReplyLog表第1行的Score不是有效的数字（）"},
      {"DROP TABLE UserNote; CREATE TABLE UserNote (UserNoteID INTEGER PRIMARY KEY, UserNote TEXT);"
       "INSERT INTO UserNote VALUES (4,'a'),(5,NULL)",
       "UserNote表第2行的UserNote是空的"},
      {"UPDATE ReportError SET IsExport='ja' WHERE ReportErrorID=2",
       "ReportError表第2行的IsExport不是有效的逻辑值（ja），只能是TRUE或FALSE"},
      {"UPDATE AllTest SET IsFav='vielleicht' WHERE AllTestid=3",
       "AllTest表第3行的IsFav不是有效的逻辑值（vielleicht），只能是TRUE或FALSE"},
      {"UPDATE Chapter SET TestedNum=1.5 WHERE CptID=2", "Chapter表第2行的TestedNum不是有效的整数（1.5）"},
      {"UPDATE Style SET Score='abc' WHERE StyleID=3", "Style表第3行的Score不是有效的数字（abc）"},
      {"UPDATE WrongBook SET Removed='maybe'", "WrongBook表第1行的Removed不是有效的逻辑值（maybe），只能是TRUE或FALSE"},
      {"UPDATE WrongBook SET DueDate='soon'", "WrongBook表第1行的DueDate不是有效的日期（soon）"},
      {"UPDATE WrongBookSetting SET MasteryCount='two'", "WrongBookSetting表第1行的MasteryCount不是有效的整数（two）"},
      {"UPDATE ExamPlan SET ExamDate='someday'", "ExamPlan表第1行的ExamDate不是有效的日期（someday）"},
      {"UPDATE ExamPlan SET TargetRate='high'", "ExamPlan表第1行的TargetRate不是有效的整数（high）"},
  };
  const std::string before = FullDump(Bank);
  int n = 0;
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.SQL);
    const std::string file = BibFile("bad" + std::to_string(++n) + ".bib");
    BackUpLearnerData(file);
    ExecOn(file, c.SQL);
    const std::string want = prefix + c.Reason + "，无法还原。";
    for (bool checkOnly : {true, false}) {
      try {
        checkOnly ? CheckBackUpFile(file) : RestoreLearnerData(file);
        ADD_FAILURE() << "accepted";
      } catch (const EBackUpRefused& e) {
        EXPECT_EQ(std::string(e.what()), want);
      }
    }
    EXPECT_EQ(FullDump(Bank), before);
  }
}

// What the program itself reads is restored, in every spelling it reads:
// booleans in any case with blanks or as numbers (an unquoted DEFAULT FALSE
// stored 0), dates without leading zeros, a plan without a date, a long
// text shown cut.
TEST_F(DbBackUpTest, EverySpellingTheProgramReadsIsRestored) {
  AddNotebook(Bank);
  TExamPlan().Write({EncodeDate(2027, 5, 22), 75});
  BackUpLearnerData(BibFile());
  ExecOn(BibFile(),
         "UPDATE ReplyLog SET IsRight=' true ' WHERE ReplyLogID=1; UPDATE ReplyLog SET IsRight=0 WHERE ReplyLogID=2;"
         "UPDATE ReportError SET IsReport='False' WHERE ReportErrorID=1; UPDATE AllTest SET IsFav=1 WHERE AllTestid=2;"
         "UPDATE History SET ReplyDate='2024-3-1', ReplyStartTime='2024-03-01 8:00' WHERE HistoryID=1;"
         "UPDATE WrongBook SET Removed='false'; UPDATE ExamPlan SET ExamDate=''");
  EXPECT_NO_THROW(RestoreLearnerData(BibFile()));
  EXPECT_EQ(Bank.Value("SELECT ReplyDate FROM History WHERE HistoryID=1"), "2024-3-1");
  EXPECT_EQ(Bank.Value("SELECT IsFav FROM AllTest WHERE AllTestID=2"), "TRUE");
  EXPECT_EQ(TExamPlan().Read().ExamDate, 0);

  const std::string longText(100, 'x');
  ExecOn(BibFile(), "UPDATE History SET ReplyDate='" + longText + "' WHERE HistoryID=1");
  try {
    CheckBackUpFile(BibFile());
    ADD_FAILURE() << "accepted";
  } catch (const EBackUpRefused& e) {
    EXPECT_NE(std::string(e.what()).find("（" + longText.substr(0, 60) + "…）"), std::string::npos) << e.what();
  }
}

// Files as each format's program wrote them, built from that format's own
// statements: the eight tables with the values they held (booleans of an
// unquoted DEFAULT FALSE as 0), then the notebook's tables, then the plan.
// A file of format 3 without the snapshot of the questions restores as one
// of 2; a table named like the snapshot's in an older file is not one.
TEST(DbBackUpFormatsTest, FilesOfEveryEarlierFormatStillRestore) {
  for (int format : {0, 1, 2, 3}) {
    SCOPED_TRACE(format);
    TTempBank bank;
    Seed(bank);
    TFixtureDir dir;
    const std::string file = dir.Path() + Format("格式%d.bib", format);
    {
      TLanDb_SQLite db(file);
      for (const std::string& sql : BackUpTableSQL()) db.ExecSQL(sql);
      db.ExecSQL(
          "INSERT INTO History VALUES (5,'旧的测试',1,1,'2023-12-30 20:00:00','2023-12-30 20:03:00',-1,1,1,1,1,"
          "'2023-12-30')");
      db.ExecSQL(
          "INSERT INTO ReplyLog (ReplyLogID,HistoryID,AllTestID,ChildTableName,ChildTableID,Answer,Reply,Score,"
          "UserScore) VALUES (5,5,1,'NoChildTable',0,'B','B',1,1)");
      db.ExecSQL("INSERT INTO UserNote VALUES (5,'旧笔记')");
      db.ExecSQL("INSERT INTO AllTest (AllTestid,TestedNum,Star,UserNoteID) VALUES (1,1,3,5)");
      db.ExecSQL("INSERT INTO Chapter VALUES (1,1)");
      db.ExecSQL("INSERT INTO UserSetting VALUES (1,'#102030',-1)");
      db.ExecSQL("INSERT INTO Style VALUES (2,3)");
      db.ExecSQL("INSERT INTO ReportError (ReportErrorID,AllTestID,Answer) VALUES (5,1,'B')");
      if (format >= 1) {
        for (const std::string& sql : NotebookTableSQL()) db.ExecSQL(sql);
        db.ExecSQL("INSERT INTO WrongBook VALUES (1,1,1,2,'2024-01-01','2023-12-30 20:03:00',5,5,'FALSE')");
        db.ExecSQL("INSERT INTO WrongBookSetting VALUES (4)");
      }
      if (format >= 2) {
        db.ExecSQL(ExamPlanTableSQL());
        db.ExecSQL("INSERT INTO ExamPlan VALUES (1,'2026-06-07',80)");
      }
      if (format == 2) {
        db.ExecSQL("CREATE TABLE Bank_AllTest (AllTestID INTEGER, StyleID TEXT)");
        db.ExecSQL("INSERT INTO Bank_AllTest VALUES (9,'x')");
      }
      db.ExecSQL(Format("PRAGMA user_version=%d", format));
    }
    const std::string questions = bank.Value("SELECT group_concat(AllTestID||':'||CptID) FROM AllTest");
    ASSERT_NO_THROW(RestoreLearnerData(file));
    EXPECT_EQ(bank.Value("SELECT group_concat(AllTestID||':'||CptID) FROM AllTest"), questions);
    EXPECT_EQ(bank.Value("SELECT group_concat(HistoryID||Caption) FROM History"), "5旧的测试");
    EXPECT_EQ(bank.Value("SELECT IsRight FROM ReplyLog"), "FALSE");
    EXPECT_EQ(bank.Value("SELECT TestedNum||IsFav||Star||UserNoteID||IsRight FROM AllTest WHERE AllTestID=1"),
              "1FALSE35FALSE");
    EXPECT_EQ(bank.Value("SELECT Score FROM Style WHERE StyleID=2"), "3");
    EXPECT_EQ(bank.Value("SELECT TestBgColor FROM UserSetting"), "#102030");
    EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM sqlite_master WHERE name='WrongBook'"), format >= 1 ? "1" : "0");
    if (format >= 1) {
      EXPECT_EQ(bank.Value("SELECT MasteryCount FROM WrongBookSetting"), "4");
    }
    if (format >= 2) {
      EXPECT_EQ(FormatDateText(TExamPlan().Read().ExamDate), "2026-06-07");
    }
  }
}

std::string Bytes(const std::string& File) { return FileExists(File) ? LoadFileBytes(File) : std::string("<none>"); }

// The names in Dir that are not among Keep: what a failed write left.
std::vector<std::string> Leftovers(const std::string& Dir, const std::vector<std::string>& Keep) {
  std::vector<std::string> left;
  for (const std::string& name : FolderFiles(Dir))
    if (std::find(Keep.begin(), Keep.end(), name) == Keep.end()) left.push_back(name);
  return left;
}

// A backup may be written anywhere the learner chose but into the bank's own
// folder, whatever the path looks like: the bank would be replaced by the
// copy of its own learner data, or an automatic backup by another file.
TEST_F(DbBackUpTest, BackUpIntoTheBanksFolderIsRefusedAndTheBankStaysWhole) {
  const std::string data = Bank.Home() + "Data/";
  PlatformMakePrivateFolder(data + "Backups");
  std::ofstream(PlatformPath(data + "Backups/auto-20240101-080000.bib")) << "auto";
  std::vector<std::string> targets = {Bank.DbFileName(),
                                      Bank.DbFileName() + "-journal",
                                      Bank.DbFileName() + "-wal",
                                      data + "Maindb.edition",
                                      data + ".lorvane.lock",
                                      data + "Maindb.previous.db",
                                      data + "Backups/auto-20240101-080000.bib",
                                      data + "Backups/新.bib",
                                      Bank.Home() + "Data/../Data/Maindb.db"};
  // Links, where the system lets anyone make them.
  if (TestSymlink(Bank.DbFileName(), Dir.Path() + "link.bib") && TestSymlink(data, Dir.Path() + "datalink"))
    targets.insert(targets.end(), {Dir.Path() + "datalink/Maindb.db", Dir.Path() + "link.bib"});
  const std::string before = LearnerDump(Bank);
  const std::string bankBytes = Bytes(Bank.DbFileName());
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    try {
      WriteBackUpFile(target);
      ADD_FAILURE() << "written";
    } catch (const EBackUpRefused& e) {
      EXPECT_EQ(std::string(e.what()), Format(BankFolderRefusal, target, data));
    }
    EXPECT_EQ(Bytes(Bank.DbFileName()), bankBytes);
    EXPECT_EQ(LearnerDump(Bank), before);
  }
  EXPECT_EQ(Bytes(data + "Backups/auto-20240101-080000.bib"), "auto");
  EXPECT_EQ(Leftovers(data, {"Maindb.db", "Backups", "Maindb.db-journal"}), std::vector<std::string>{});
  EXPECT_EQ(Bank.Value("PRAGMA integrity_check"), "ok");
}

// An existing backup is replaced only by a new one that was written whole and
// checked beside it; a write that fails anywhere leaves the old one as it
// was and no temporary file.
TEST_F(DbBackUpTest, ReplacingABackUpKeepsTheOldOneUntilTheNewOneIsWhole) {
  const std::string target = BibFile("我的备份.bib");
  WriteBackUpFile(target);
  EXPECT_EQ(ValueOn(target, "SELECT COUNT(*) FROM History"), "2");
  const std::string old = Bytes(target);

  const struct {
    const char* Name;
    std::function<void(const std::string&)> Fault;
  } Faults[] = {
      {"file cut short", [](const std::string& f) { std::filesystem::resize_file(PlatformPath(f), 2048); }},
      {"file overwritten", [](const std::string& f) { std::ofstream(PlatformPath(f), std::ios::trunc) << "garbage"; }},
      {"a table missing", [](const std::string& f) { ExecOn(f, "DROP TABLE ReportError"); }},
      {"write fails", [](const std::string&) { throw ESQLiteException("disk I/O error", SQLITE_IOERR); }},
  };
  Bank.Exec("DELETE FROM History");
  for (const auto& c : Faults) {
    SCOPED_TRACE(c.Name);
    BackUpWrittenHook() = c.Fault;
    EXPECT_ANY_THROW(WriteBackUpFile(target));
    BackUpWrittenHook() = nullptr;
    EXPECT_EQ(Bytes(target), old);
    EXPECT_EQ(Leftovers(Dir.Path(), {"我的备份.bib"}), std::vector<std::string>{});
  }

  WriteBackUpFile(target);
  EXPECT_EQ(ValueOn(target, "SELECT COUNT(*) FROM History"), "0");
  EXPECT_EQ(Leftovers(Dir.Path(), {"我的备份.bib"}), std::vector<std::string>{});
}

// The questions and their catalogue, every column of every table a snapshot
// holds and of the keyword index, row by row: what a restore of a backup
// with the snapshot must bring back exactly.
std::string QuestionDump(const TTempBank& Bank) {
  std::vector<std::string> tables = BankSnapshotTables();
  if (Bank.Value("SELECT COUNT(*) FROM sqlite_master WHERE name='KeywordIndex'") == "1")
    tables.push_back(KeywordIndexTableName);
  std::string out;
  for (const std::string& t : tables) {
    std::string cols;
    auto names = Bank.Query("SELECT name FROM pragma_table_info('" + t + "')");
    for (names->First(); !names->Eof(); names->Next())
      cols += (cols.empty() ? "" : "||','||") + std::string("quote([") + names->Fields(0).AsString() + "])";
    auto rows = Bank.Query("SELECT " + cols + " FROM [" + t + "] ORDER BY rowid");
    out += t + ":\n";
    for (rows->First(); !rows->Eof(); rows->Next()) out += "  " + rows->Fields(0).AsString() + "\n";
  }
  return out;
}

// The bank of Seed with what the catalogue and the question tables hold
// besides, and its keyword index.
void SeedQuestions(const TTempBank& Bank) {
  Bank.Exec(
      "INSERT INTO Subject (SbjID,Subject,SortID,Enabled) VALUES (1,'基础知识',1,'TRUE');"
      "INSERT INTO Source (SrcID,Source,Sortid) VALUES (1,'护理学',1);"
      "INSERT INTO Explain VALUES (1,'见教材第3页'),(2,NULL);"
      "INSERT INTO ATEST (ATestID,MainTitle,A,B,Answer,ItemNum) VALUES (1,'成人呼吸频率是？','12～20次','30次','A',2);"
      "INSERT INTO XTEST (XTestID,MainTitle,A,B,C,Answer,ItemNum) VALUES (1,'哪些是生命体征？','体温','脉搏','身高',"
      "'AB',3);"
      "INSERT INTO PDTEST VALUES (1,'it''s [true]','对','错','A');"
      "UPDATE AllTest SET EplID=1 WHERE AllTestID=1;" +
      KeywordIndexTableSQL() +
      ";INSERT INTO KeywordIndex VALUES (1,X'e68890e4babae591bce590b8'),(2,X'00'),(3,X'697427');");
}

// 导入题目 into the bank in use: a new style, subject and chapter, questions
// in it with their rows and index, and a practice on one of them afterwards.
void ImportLikeChange(const TTempBank& Bank) {
  Bank.Exec(
      "INSERT INTO Style (StyleID,Style,Type,Sortid) VALUES (4,'简答题','JDTEST',4);"
      "INSERT INTO Subject (SbjID,Subject,SortID) VALUES (2,'网络',2);"
      "INSERT INTO Chapter (CptID,SrcID,SbjID,Chapter) VALUES (3,1,2,'网络基础');"
      "INSERT INTO ATEST (ATestID,MainTitle,A,B,Answer) VALUES (2,'私有IP地址是？','10.0.0.1','8.8.8.8','A');"
      "INSERT INTO JDTEST VALUES (1,'什么是子网掩码？','划分网络的位');"
      "INSERT INTO AllTest (AllTestID,StyleID,TableID,SrcID,SbjID,CptID,OrderID) VALUES (4,1,2,1,2,3,1),"
      "(5,4,1,1,2,3,2);"
      "INSERT INTO KeywordIndex VALUES (4,X'3130'),(5,X'6d61736b');"
      "UPDATE ATEST SET MainTitle='改过的题干' WHERE ATestID=1;"
      "INSERT INTO History VALUES (3,'网络基础',1,1,'2024-03-03 08:00:00','2024-03-03 08:01:00',-1,3,1,1,1,"
      "'2024-03-03');"
      "UPDATE AllTest SET TestedNum=1,IsFav='TRUE' WHERE AllTestID=4; UPDATE Chapter SET TestedNum=1 WHERE CptID=3;");
}

class DbBackUpSnapshotTest : public DbBackUpTest {
 protected:
  void SetUp() override {
    DbBackUpTest::SetUp();
    SeedQuestions(Bank);
  }
};

TEST_F(DbBackUpSnapshotTest, ABackUpWithTheQuestionsUndoesAnImport) {
  const std::string questions = QuestionDump(Bank), learner = LearnerDump(Bank);
  BackUpLearnerData(BibFile(), true);
  EXPECT_EQ(ValueOn(BibFile(), "PRAGMA user_version"), IntToStr(BackUpFormatVersion));
  EXPECT_EQ(ValueOn(BibFile(), "SELECT COUNT(*) FROM Bank_AllTest"), "3");
  EXPECT_EQ(ValueOn(BibFile(), "SELECT COUNT(*) FROM Bank_KeywordIndex"), "3");
  EXPECT_EQ(ValueOn(BibFile(),
                    "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('Bank_AppInfo','Bank_TestInfo',"
                    "'Bank_History','Bank_UserSetting')"),
            "0");
  {
    TLanBs_DbBackUp written(BibFile());
    EXPECT_NO_THROW(written.CheckWritten(true));
    EXPECT_THROW(written.CheckWritten(false), ESQLiteException) << "the format says what the file holds";
  }
  EXPECT_TRUE(BackUpHoldsQuestions(BibFile()));

  ImportLikeChange(Bank);
  ASSERT_NE(QuestionDump(Bank), questions);
  RestoreLearnerData(BibFile());
  EXPECT_EQ(QuestionDump(Bank), questions);
  EXPECT_EQ(LearnerDump(Bank), learner);
  // The program's queries keep their indexes.
  EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM sqlite_master WHERE name='IX_AllTest_Cpt'"), "1");

  // An ordinary backup of the same bank stays as older programs read it,
  // and its restore leaves the questions alone.
  const std::string plain = BibFile("普通.bib");
  BackUpLearnerData(plain);
  EXPECT_EQ(ValueOn(plain, "PRAGMA user_version"), IntToStr(BackUpFormatLearnerOnly));
  EXPECT_FALSE(BackUpHoldsQuestions(plain));
  ImportLikeChange(Bank);
  const std::string imported = QuestionDump(Bank);
  RestoreLearnerData(plain);
  EXPECT_EQ(QuestionDump(Bank), imported);
}

// A bank without the keyword index is searched by the plain query: after
// the restore the index of the imported questions must not stay behind.
TEST_F(DbBackUpSnapshotTest, ASnapshotWithoutTheKeywordIndexDropsTheBanksOne) {
  Bank.Exec("DROP TABLE KeywordIndex");
  BackUpLearnerData(BibFile(), true);
  Bank.Exec(KeywordIndexTableSQL() + ";INSERT INTO KeywordIndex VALUES (1,X'31')");
  RestoreLearnerData(BibFile());
  EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM sqlite_master WHERE name='KeywordIndex'"), "0");
}

// A damaged snapshot is refused before anything is written, naming what is
// wrong and where, as the learner's tables are.
TEST_F(DbBackUpSnapshotTest, ADamagedSnapshotIsRefusedWithItsPlaceAndNothingChanges) {
  const struct {
    const char* SQL;
    std::string Reason;
  } Cases[] = {
      {"DROP TABLE Bank_Style", "备份文件中没有Bank_Style表，其中保存的题库不完整，无法还原。"},
      {"ALTER TABLE Bank_AllTest DROP COLUMN CptID",
       "备份文件中Bank_AllTest表没有CptID列，其中保存的题库不完整，无法还原。"},
      {"UPDATE Bank_AllTest SET StyleID='x' WHERE AllTestID=2",
       "备份文件中Bank_AllTest表第2行的StyleID不是有效的整数（x），无法还原。"},
      {"UPDATE Bank_AllTest SET CptID=9 WHERE AllTestID=3",
       "备份文件中Bank_AllTest表第3行的CptID（9）在Bank_Chapter表中没有对应的记录，无法还原。"},
      {"DELETE FROM Bank_Style WHERE StyleID=2",
       "备份文件中Bank_AllTest表第2行的StyleID（2）在Bank_Style表中没有对应的记录，无法还原。"},
      {"UPDATE Bank_Subject SET Enabled='ja'",
       "备份文件中Bank_Subject表第1行的Enabled不是有效的逻辑值（ja），只能是TRUE或FALSE，无法还原。"},
      {"UPDATE Bank_Chapter SET Sortid=2.5 WHERE CptID=2",
       "备份文件中Bank_Chapter表第2行的Sortid不是有效的整数（2.5），无法还原。"},
      {"ALTER TABLE Bank_ATEST RENAME COLUMN ATestID TO ID",
       "备份文件中Bank_ATEST表没有ATestID列，其中保存的题库不完整，无法还原。"},
      {"DROP TABLE Bank_KeywordIndex; CREATE TABLE Bank_KeywordIndex (AllTestID INTEGER, Body BLOB);"
       "INSERT INTO Bank_KeywordIndex VALUES (1,NULL)",
       "备份文件中Bank_KeywordIndex表第1行的Body是空的，无法还原。"},
  };
  AddNotebook(Bank);
  TExamPlan().Write({EncodeDate(2027, 5, 22), 75});
  const std::string sound = BibFile("导入之前.bib");
  BackUpLearnerData(sound, true);
  ImportLikeChange(Bank);
  const std::string questions = QuestionDump(Bank), learner = FullDump(Bank);
  int n = 0;
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.SQL);
    const std::string file = BibFile("快照" + std::to_string(++n) + ".bib");
    std::filesystem::copy_file(PlatformPath(sound), PlatformPath(file));
    ExecOn(file, c.SQL);
    for (bool checkOnly : {true, false}) {
      try {
        checkOnly ? CheckBackUpFile(file) : RestoreLearnerData(file);
        ADD_FAILURE() << "accepted";
      } catch (const EBackUpRefused& e) {
        EXPECT_EQ(std::string(e.what()), c.Reason);
      }
    }
    EXPECT_EQ(QuestionDump(Bank), questions);
    EXPECT_EQ(FullDump(Bank), learner);
  }
}

}  // namespace
