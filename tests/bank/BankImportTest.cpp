// Tests of writing imported questions: into a bank in use (right subject and
// chapter, made when missing; the learner's data and every existing row left
// alone; one transaction), into a new bank, the all-or-nothing rule and
// --skip-bad, the closing report; and the faults of the field: a bank a killed
// program left mid-write, a damaged bank, copies a killed import left, a
// full disk, and the words each failure is told in.
#include "bank/clsBankImport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bank/clsBankCheck.h"
#include "bank/clsBankStmt.h"
#include "bank/clsBankWriter.h"
#include "bank/clsImportCsv.h"
#include "shell/clsEncryptDataBase.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanDb_SQLite.h"
#include "storage/clsLeftoverCopies.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "support/TestProcess.h"
#include "bank/ImportTestHelpers.h"
#include "bank/BankRows.h"
#include "platform/clsPlatformFile.h"

static std::string Bytes(const std::string& file) {
  std::ifstream in(PlatformPath(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

static TImportSet Csv(const std::string& text) {
  TImportSet set;
  ReadImportCsv(text, ',', "q.csv", set);
  return set;
}

// A bank in use: two chapters of 测试科目, one question each, and the
// learner's history, replies, marks and settings on them.
class ImportIntoTest : public ::testing::Test {
 protected:
  ImportIntoTest()
      : bank_({{"chapters/c1.txt", "== 1\nQ: 旧题一\nA: 甲\nB: 乙\nAnswer: A\nExplain: 旧解析\n"},
               {"chapters/c2.txt", "== 2\nCase: 旧病例\n--\nQ: 旧问\nA: 甲\nB: 乙\nAnswer: B\n"}}) {
    ExecOnFile(bank_.DbFileName(),
               "INSERT INTO History (HistoryID,Caption,TestNum,RightTestNum,ReplyStartTime,ReplyEndTime,Cptid,"
               "TestKind,Score,UserScore,ReplyDate) VALUES (1,'第1章',1,1,'2026-12-01 08:00:00',"
               "'2026-12-01 08:05:00',1,1,1,1,'2026-12-01');"
               "INSERT INTO ReplyLog (ReplyLogID,HistoryID,AllTestID,ChildTableName,ChildTableID,Answer,Reply,Score,"
               "UserScore,IsRight) VALUES (1,1,1,'NoChildTable',0,'A','A',1,1,'TRUE');"
               "UPDATE AllTest SET IsFav='TRUE',Star=3,TestedNum=1,IsRight='TRUE' WHERE AllTestID=1;"
               "UPDATE Chapter SET TestedNum=1 WHERE CptID=1;"
               "UPDATE UserSetting SET LastCptID=1;");
  }
  std::string Db() const { return bank_.DbFileName(); }
  TImportResult Import(const TImportSet& set, bool skipBad = false) {
    TImportOptions o;
    o.Into = true;
    o.SkipBad = skipBad;
    return ImportIntoBank(Db(), set, o);
  }

  TFixtureBank bank_;
};

static const std::string Head = "题型,科目,章节,题干,选项A,选项B,答案,解析\n";

TEST_F(ImportIntoTest, QuestionsGoToTheirChapterWhichIsMadeWhenMissing) {
  TImportResult r = Import(Csv(Head + "单选题,测试科目,第1章,新题一,甲,乙,B,新解析\n"
                                      "判断题,测试科目,第3章,新题二,,,对,\n"
                                      "填空题,新科目,新章,新题三,,,答案,\n"
                                      "单选题,测试科目,第3章,新题四,丙,丁,A,\n"));
  ASSERT_TRUE(r.Written);
  EXPECT_EQ(r.Questions, 4);
  // Keys go on after the largest; existing styles of the type are used.
  EXPECT_EQ(Rows(Db(), "SELECT AllTestID,StyleID,TableID,SrcID,SbjID,CptID,OrderID FROM AllTest ORDER BY AllTestID"),
            (std::vector<std::string>{"1|1|1|1|1|1|1", "2|2|1|1|1|2|2", "3|1|2|1|1|1|3", "4|7|1|2|1|3|4",
                                      "5|6|1|2|2|4|5", "6|1|3|2|1|3|6"}));
  EXPECT_EQ(Rows(Db(), "SELECT CptID,SrcID,SbjID,Chapter,Sortid FROM Chapter ORDER BY CptID"),
            (std::vector<std::string>{"1|1|1|第1章|1", "2|1|1|第2章|2", "3|2|1|第3章|3", "4|2|2|新章|4"}));
  EXPECT_EQ(Rows(Db(), "SELECT SrcID,Source FROM Source ORDER BY SrcID"),
            (std::vector<std::string>{"1|测试来源", "2|自编题目"}));
  EXPECT_EQ(Rows(Db(), "SELECT SbjID,Subject,Enabled FROM Subject ORDER BY SbjID"),
            (std::vector<std::string>{"1|测试科目|TRUE", "2|新科目|TRUE"}));
  EXPECT_EQ(Rows(Db(), "SELECT A.AllTestID,E.Explain FROM AllTest A JOIN Explain E ON E.EplID=A.EplID ORDER BY 1"),
            (std::vector<std::string>{"1|旧解析", "3|新解析"}));
  EXPECT_EQ(Rows(Db(), "SELECT PDTestID,MainTitle,A,B,Answer FROM PDTEST"),
            (std::vector<std::string>{"1|新题二|正确|错误|A"}));
  // The keyword search finds the new questions.
  EXPECT_EQ(Rows(Db(), "SELECT COUNT(*) FROM KeywordIndex"), (std::vector<std::string>{"6"}));
  EXPECT_TRUE(CheckBank(Db(), {}).empty());
}

TEST_F(ImportIntoTest, GroupsItemsAndExplanationsTakeTheNextKeys) {
  ASSERT_TRUE(Import(Csv("题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案,解析,共用解析\n"
                         "案例题,测试科目,第2章,1,新病例,新问一,甲,乙,A,项解析,组解析\n"
                         "案例题,测试科目,第2章,1,,新问二,甲,乙,B,,\n"))
                  .Written);
  EXPECT_EQ(Rows(Db(), "SELECT A3TestID,FrontTitle FROM A3TEST ORDER BY 1"),
            (std::vector<std::string>{"1|旧病例", "2|新病例"}));
  EXPECT_EQ(Rows(Db(), "SELECT A3TestItemID,A3TestID,MainTitle,ItemOrder,EplID,OrderID FROM A3TestItem ORDER BY 1"),
            (std::vector<std::string>{"1|1|旧问|1|0|1", "2|2|新问一|1|2|2", "3|2|新问二|2|0|3"}));
  EXPECT_EQ(Rows(Db(), "SELECT AllTestID,StyleID,TableID,CptID,EplID FROM AllTest WHERE AllTestID=3"),
            (std::vector<std::string>{"3|2|2|2|3"}));
  EXPECT_EQ(Rows(Db(), "SELECT EplID,Explain FROM Explain ORDER BY 1"),
            (std::vector<std::string>{"1|旧解析", "2|项解析", "3|组解析"}));
}

TEST_F(ImportIntoTest, TheLearnersDataAndEveryExistingRowStayAsTheyWere) {
  std::vector<std::vector<std::string>> before;
  for (const TTableDef& t : BankTables()) before.push_back(Rows(Db(), "SELECT * FROM [" + t.Name + "] ORDER BY 1"));
  ASSERT_TRUE(Import(Csv(Head + "单选题,测试科目,第1章,新题,甲,乙,B,\n")).Written);
  size_t i = 0;
  for (const TTableDef& t : BankTables()) {
    std::vector<std::string> after = Rows(Db(), "SELECT * FROM [" + t.Name + "] ORDER BY 1");
    if (t.Learner) {
      EXPECT_EQ(after, before[i]) << t.Name;
    } else {
      // Every old row is still there, unchanged.
      for (const std::string& row : before[i])
        EXPECT_NE(std::find(after.begin(), after.end(), row), after.end()) << t.Name << ": " << row;
    }
    ++i;
  }
  EXPECT_EQ(Rows(Db(), "SELECT IsFav,Star,TestedNum,IsRight FROM AllTest ORDER BY AllTestID"),
            (std::vector<std::string>{"TRUE|3|1|TRUE", "FALSE|0|0|FALSE", "FALSE|0|0|FALSE"}));
}

TEST_F(ImportIntoTest, NothingIsWrittenWhenAnyQuestionIsBadUnlessSkipBad) {
  const TImportSet set = Csv(Head + "单选题,测试科目,第1章,好题,甲,乙,B,\n单选题,测试科目,第1章,坏题,甲,乙,Q,\n");
  ASSERT_EQ(set.Faults.size(), 1u);
  const std::string untouched = Bytes(Db());
  TImportResult r = Import(set);
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(Bytes(Db()), untouched);

  r = Import(set, true);
  ASSERT_TRUE(r.Written);
  EXPECT_EQ(Rows(Db(), "SELECT MainTitle FROM ATEST ORDER BY ATestID"), (std::vector<std::string>{"旧题一", "好题"}));
}

// A write that fails halfway (a trigger refuses the second new question
// after the first and its chapter were written) leaves the bank byte for
// byte as it was and no temporary copy beside it.
TEST_F(ImportIntoTest, AWriteFailingHalfwayLeavesTheBankAsItWas) {
  ExecOnFile(Db(),
             "CREATE TRIGGER FailSecond BEFORE INSERT ON ATEST WHEN NEW.MainTitle='二' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  const std::string untouched = Bytes(Db());
  EXPECT_ANY_THROW(Import(Csv(Head + "单选题,测试科目,新章,一,甲,乙,A,\n单选题,测试科目,新章,二,甲,乙,B,\n")));
  EXPECT_EQ(Bytes(Db()), untouched);
  const std::filesystem::path dir = std::filesystem::path(Db()).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(ImportIntoTest, StylesAreFoundByNameOrMadeAndAStyleOfAnotherTypeIsAFault) {
  const std::string head = "题型,题型名称,科目,章节,题干,选项A,选项B,答案\n";
  // "ATEST型题" is the bank's single-choice style; "精选题" is new.
  TImportResult r = Import(Csv(head + "单选题,ATEST型题,测试科目,第1章,一,甲,乙,A\n"
                                      "单选题,精选题,测试科目,第1章,二,甲,乙,A\n"));
  ASSERT_TRUE(r.Written);
  EXPECT_EQ(r.NewStyles, (std::vector<std::string>{"精选题 (ATEST)"}));
  EXPECT_EQ(Rows(Db(), "SELECT StyleID,Style,Type,Score,Sortid FROM Style WHERE StyleID>7"),
            (std::vector<std::string>{"8|精选题|ATEST|1.0|8"}));
  EXPECT_EQ(Rows(Db(), "SELECT StyleID FROM AllTest WHERE AllTestID>2 ORDER BY AllTestID"),
            (std::vector<std::string>{"1", "8"}));

  const std::string untouched = Bytes(Db());
  r = Import(Csv(head + "单选题,PDTEST型题,测试科目,第1章,三,甲,乙,A\n"));
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(FormatFaults(r.Faults),
            (std::vector<std::string>{"q.csv:2: 题库中的题型名称“PDTEST型题”属于判断题，不是单选题"}));
  EXPECT_EQ(Bytes(Db()), untouched);
}

TEST(ImportIntoLockedTest, ALockedBankIsLockedAgainAndStaysSound) {
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path() + "src/", {{"bank.ini", TFixtureBank::DefaultIni({"chapters/c1.txt"})},
                                          {"chapters/c1.txt", "== 1\nQ: 旧题\nA: 甲\nB: 乙\nAnswer: A\n"}});
  const std::string db = dir.Path() + "Maindb.db";
  ASSERT_TRUE(BuildBank(dir.Path() + "src", db, {}).empty());
  TImportOptions o;
  o.Into = true;
  const TImportSet set = Csv("题型,科目,章节,共用题干,题干,选项A,选项B,答案\n案例题,测试科目,第1章,病例,问,甲,乙,A\n");
  ASSERT_TRUE(set.Faults.empty());
  ASSERT_TRUE(ImportIntoBank(db, set, o).Written);
  EXPECT_EQ(Bytes(db).substr(0, 16), std::string(reinterpret_cast<const char*>(LockedDbHeader), 16));
  EXPECT_TRUE(CheckBank(db, {}).empty());
}

TEST(ImportNewBankTest, ANewBankHoldsTheQuestionsWithStylesMadeForTheirTypes) {
  TFixtureDir dir;
  const std::string db = dir.Path() + "new.db";
  TImportSet set =
      Csv("题型,科目,章节,组号,共用题干,题干,选项A,选项B,答案\n"
          "多选题,护理,第一章,,,题,甲,乙,AB\n"
          "配伍题,护理,第一章,g,,问一,甲,乙,A\n"
          "配伍题,护理,第一章,g,,问二,,,B\n");
  ASSERT_TRUE(set.Faults.empty());
  TImportResult r = ImportIntoBank(db, set, {});
  ASSERT_TRUE(r.Written);
  EXPECT_EQ(Bytes(db).substr(0, 16), std::string(reinterpret_cast<const char*>(LockedDbHeader), 16));
  EXPECT_TRUE(CheckBank(db, {}).empty());
  EXPECT_EQ(r.NewStyles, (std::vector<std::string>{"多选题 (XTEST)", "配伍题 (BTEST)"}));
  EXPECT_EQ(FormatImportReport(set, r, db, {}), "lorvane-bank: 2 question(s) imported into " + db +
                                                    "\n"
                                                    "  自编题目 / 护理 / 第一章 (new): 配伍题 1, 多选题 1\n"
                                                    "  new style: 多选题 (XTEST)\n"
                                                    "  new style: 配伍题 (BTEST)\n");
}

struct TReportCase {
  const char* Name;
  int SetFaults, SetRejected, Unmapped;
  bool Written, SkipBad;
  const char* Expected;
};

static void PrintTo(const TReportCase& c, std::ostream* os) { *os << c.Name; }

class ImportReportTest : public ::testing::TestWithParam<TReportCase> {};

TEST_P(ImportReportTest, SaysWhatWentWhereAndWhatDidNot) {
  const TReportCase& c = GetParam();
  TImportSet set;
  for (int i = 0; i < c.SetFaults; ++i) set.Faults.push_back({"q.csv", i + 2, "", "坏"});
  set.Rejected = c.SetRejected;
  for (int i = 0; i < c.Unmapped; ++i) set.Unmapped.push_back({"q.gift", i + 1, "", "not imported"});
  TImportResult r;
  r.Written = c.Written;
  if (c.Written) {
    r.Questions = 3;
    TImportPlace p;
    p.Source = "来源";
    p.Subject = "科目";
    p.Chapter = "章";
    p.Count[ATEST] = 2;
    p.Count[TKTEST] = 1;
    r.Places.push_back(p);
  }
  TImportOptions o;
  o.SkipBad = c.SkipBad;
  EXPECT_EQ(FormatImportReport(set, r, "b.db", o), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ImportReportTest,
    ::testing::Values(
        TReportCase{"Written", 0, 0, 0, true, false,
                    "lorvane-bank: 3 question(s) imported into b.db\n  来源 / 科目 / 章: 单选题 2, 填空题 1\n"},
        TReportCase{"WrittenSkippingBadAndUnmapped", 2, 1, 2, true, true,
                    "lorvane-bank: 3 question(s) imported into b.db\n  来源 / 科目 / 章: 单选题 2, 填空题 1\n"
                    "  left out: 1 question(s) with faults (listed above)\n"
                    "  not imported: 2 item(s) of a kind no question type holds (listed above)\n"},
        TReportCase{"RefusedForFaults", 2, 1, 0, false, false,
                    "lorvane-bank: 2 fault(s) in 1 question(s); nothing written to b.db (--skip-bad imports the "
                    "others)\n"},
        TReportCase{"NothingToImport", 0, 0, 1, false, false,
                    "lorvane-bank: no question to import; nothing written to b.db\n"
                    "  not imported: 1 item(s) of a kind no question type holds (listed above)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TAnswerCase {
  const char* In;
  const char* Out;
};

TEST(NormalizeAnswerLettersTest, LettersAsWrittenByHand) {
  for (const TAnswerCase& c : std::vector<TAnswerCase>{{"b", "B"},
                                                       {" c, a ", "AC"},
                                                       {"A、B、D", "ABD"},
                                                       {"D；c", "CD"},
                                                       {"A A", "AA"},
                                                       {"60～100", "60～100"},
                                                       {"", ""}})
    EXPECT_EQ(NormalizeAnswerLetters(c.In), c.Out) << c.In;
}

// --- A bank a killed program left, copies a killed import left, a full disk --

namespace {

// Turns the bank at Db into what a program killed in the middle of a write
// leaves: a committed table Pad of 300 rows, then a transaction (doubling
// every Pad text, removing every question) so much larger than the page cache
// that SQLite has written some of its pages into the file itself — copied,
// file and hot journal, while that transaction is still open.
void PlantHotJournal(const std::string& Db, const std::string& At) {
  ExecOnFile(Db,
             "CREATE TABLE Pad (x TEXT);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
             "INSERT INTO Pad SELECT printf('%0500d', i) FROM n;");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(Db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "PRAGMA journal_mode=DELETE; PRAGMA cache_size=4; BEGIN;"
                         "UPDATE Pad SET x=x||x; DELETE FROM AllTest;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::filesystem::copy_file(Db, At);
  std::filesystem::copy_file(Db + "-journal", At + "-journal");
  sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

// The first line of SQLite's integrity check of a bank, locked or not, or
// why it could not run.
std::string Integrity(const std::string& Db) {
  try {
    TBankReadCopy copy(Db);
    return Rows(copy.Path(), "PRAGMA integrity_check").front();
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::vector<std::string> TempCopiesBeside(const std::string& Db) {
  std::vector<std::string> found;
  const std::filesystem::path file = PlatformPath(Db);
  const std::string prefix = PlatformPathText(file.filename()) + ".tmp-";
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path()))
    if (PlatformPathText(e.path().filename()).rfind(prefix, 0) == 0) found.push_back(PlatformPathText(e.path()));
  return found;
}

}  // namespace

TEST_F(ImportIntoTest, AWriteAKilledProgramLeftIsRolledBackBeforeTheImport) {
  const std::string planted = bank_.Home() + "Data/Killed.db";
  PlantHotJournal(Db(), planted);
  {
    // What the file alone holds is half a write: copying it without its
    // journal gave a damaged bank.
    const std::string alone = bank_.Home() + "Data/Alone.db";
    std::filesystem::copy_file(planted, alone);
    ASSERT_NE(Integrity(alone), "ok");
  }
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    const std::string db = bank_.Home() + (locked ? "Data/KilledLocked.db" : "Data/KilledOpen.db");
    std::filesystem::copy_file(planted, db);
    std::filesystem::copy_file(planted + "-journal", db + "-journal");
    if (locked) {
      ASSERT_TRUE(LockDbHeader(db));
    }
    // `check` and `export` read it as last committed, and leave it alone.
    const std::string before = Bytes(db);
    EXPECT_EQ(Integrity(db), "ok");
    EXPECT_EQ(Bytes(db), before);
    EXPECT_TRUE(std::filesystem::exists(db + "-journal"));
    TImportOptions o;
    o.Into = true;
    ASSERT_TRUE(ImportIntoBank(db, Csv(Head + "单选题,测试科目,第1章,新题,甲,乙,B,\n"), o).Written);
    EXPECT_FALSE(std::filesystem::exists(db + "-journal"));
    EXPECT_EQ(Bytes(db).substr(0, 16) == std::string(reinterpret_cast<const char*>(LockedDbHeader), 16), locked);
    EXPECT_EQ(Integrity(db), "ok");
    TBankReadCopy copy(db);
    // The unfinished write is undone, the import is there.
    EXPECT_EQ(Rows(copy.Path(), "SELECT COUNT(*),MIN(LENGTH(x)),MAX(LENGTH(x)) FROM Pad"),
              (std::vector<std::string>{"300|500|500"}));
    EXPECT_EQ(Rows(copy.Path(), "SELECT AllTestID FROM AllTest ORDER BY 1"), (std::vector<std::string>{"1", "2", "3"}));
  }
}

TEST_F(ImportIntoTest, ADamagedBankIsRefusedAndLeftAsItWas) {
  const std::string planted = bank_.Home() + "Data/Killed.db";
  PlantHotJournal(Db(), planted);
  // Its journal lost, the file is damaged for good.
  std::filesystem::remove(planted + "-journal");
  const std::string untouched = Bytes(planted);
  TImportOptions o;
  o.Into = true;
  try {
    ImportIntoBank(planted, Csv(Head + "单选题,测试科目,第1章,新题,甲,乙,B,\n"), o);
    ADD_FAILURE() << "a damaged bank was imported into";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_EQ(what.rfind(planted + " is damaged (", 0), 0u) << what;
    EXPECT_NE(what.find(planted + " was not changed. Start 知行题苑 on it to put it right from a backup"),
              std::string::npos)
        << what;
  }
  EXPECT_EQ(Bytes(planted), untouched);
  EXPECT_EQ(TempCopiesBeside(planted), std::vector<std::string>{});
}

// A killed import's copy goes at the next import; one another import works on
// is left alone.
TEST_F(ImportIntoTest, CopiesAKilledImportLeftGoAndOneInWorkStays) {
  const std::string abandoned = Db() + ".tmp-Ab3xY9";
  std::filesystem::copy_file(Db(), abandoned);
  TClaimedCopy live(Db());
  ASSERT_TRUE(Import(Csv(Head + "单选题,测试科目,第1章,新题,甲,乙,B,\n")).Written);
  EXPECT_EQ(TempCopiesBeside(Db()), std::vector<std::string>{live.Path()});
}

// The copy running out of room halfway (a file size limit stands in for a
// full disk): the import says what happened and what to do, and the bank and
// its folder are as they were.
TEST_F(ImportIntoTest, AFullDiskIsSaidAsSuchAndChangesNothing) {
  SKIP_WITHOUT_POSIX();
  const std::string untouched = Bytes(Db());
  const std::string what = TestRunChild([&] {
    // No file may grow past about half the bank.
    TestLimitFileSize(untouched.size() / 2 + 100);
    std::string said = "no failure";
    try {
      Import(Csv(Head + "单选题,测试科目,第1章,新题,甲,乙,B,\n"));
    } catch (const std::exception& e) {
      said = e.what();
    }
    return said;
  });
  const std::string dir = std::filesystem::path(Db()).parent_path().string();
  // A file over its size limit reads to SQLite as a write error, as a full
  // disk may: either way the words say so.
  EXPECT_EQ(what.rfind("the disk holding " + dir + " ", 0), 0u) << what;
  EXPECT_NE(what.find(Db() + " was not changed. Free some space there"), std::string::npos) << what;
  EXPECT_EQ(Bytes(Db()), untouched);
  EXPECT_EQ(TempCopiesBeside(Db()), std::vector<std::string>{});
}

TEST(ImportFailureTextTest, SaysWhatHappenedAndWhatToDo) {
  struct Case {
    bool Into;
    int Errno, SQLiteCode;
    const char* Expected;
  };
  const Case cases[] = {
      {true, ENOSPC, 0,
       "the disk holding d is full (cause); d/b.db was not changed. Free some space there and import again"},
      {false, 0, SQLITE_FULL,
       "the disk holding d is full (cause); nothing was written to d/b.db. Free some space there and import again"},
      {true, EIO, 0,
       "the disk holding d could not be read or written (cause; a full disk can report this too); d/b.db was not "
       "changed. Free some space there or check the disk, and import again"},
      {true, 0, SQLITE_IOERR_WRITE,
       "the disk holding d could not be read or written (cause; a full disk can report this too); d/b.db was not "
       "changed. Free some space there or check the disk, and import again"},
      {true, EACCES, 0,
       "no permission to write in d or to d/b.db (cause); d/b.db was not changed. Run as a user who may write there, "
       "or use a folder of your own"},
      {true, 0, SQLITE_BUSY,
       "d/b.db is in use by another program (cause); d/b.db was not changed. Quit 知行题苑 (or the program using it) "
       "and import again"},
      {true, 0, SQLITE_NOTADB,
       "d/b.db is damaged (cause); d/b.db was not changed. Start 知行题苑 on it to put it right from a backup, then "
       "import again"},
      {true, EINVAL, 0, "cannot import into d/b.db (cause); d/b.db was not changed"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImportFailureText("d/b.db", c.Into, c.Errno, c.SQLiteCode, "cause"), c.Expected);
}
