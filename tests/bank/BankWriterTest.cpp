// Tests of `build`: the rows a source becomes, the locked header, and the
// file left alone when a build fails.
#include "bank/clsBankWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "bank/clsBankCheck.h"
#include "bank/clsBankStmt.h"
#include "shell/clsEncryptDataBase.h"
#include "shell/uEncrypt.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"
#include "bank/BankRows.h"
#include "platform/clsPlatformFile.h"

namespace fs = std::filesystem;

// The sample source tree, found under a folder supplied to the build as LORVANE_TEST_DATA_DIR.
static const std::string SmallSource = std::string(LORVANE_TEST_DATA_DIR) + "/bank-small";

// Reads the first 16 bytes in binary mode; if the file is shorter or missing, the unread bytes
// stay '\0'.
static std::string Header(const std::string& file) {
  std::ifstream in(PlatformPath(file), std::ios::binary);
  std::string h(16, '\0');
  in.read(h.data(), 16);
  return h;
}

// The whole file as bytes, used to compare a bank before and after a failed build.
static std::string ReadAll(const std::string& file) {
  std::ifstream in(PlatformPath(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The small source built once, unlocked, for the row tests.
class BuiltBankTest : public ::testing::Test {
 protected:
  // Lock is turned off so the plain SQLite connection in Rows can read the tables. Any fault stops
  // the test in SetUp, and its first fault is printed.
  void SetUp() override {
    db_ = dir_.Path() + "Maindb.db";
    TBankBuildOptions options;
    options.Lock = false;
    TBankFaults faults = BuildBank(SmallSource, db_, options);
    ASSERT_TRUE(faults.empty()) << FormatBankFault(faults.front());
  }
  // Opens a fresh connection on every call and returns each row with its columns joined by "|".
  std::vector<std::string> Q(const std::string& sql) { return Rows(db_, sql); }

  TFixtureDir dir_;
  std::string db_;
};

// Rows read as AllTestID|StyleID|TableID|SrcID|SbjID|CptID|ImgID|OrderID. TableID is 1 in every
// row because each type table holds one question. Only question 4, style 2, whose XTEST title
// names lung.gif, has ImgID 1.
TEST_F(BuiltBankTest, AllTestRowsFollowTheSourceOrder) {
  // [Chapter 3] (chapters/b.txt) comes first in bank.ini, so its A3TEST and
  // BTEST groups are questions 1 and 2; the questions of each type table are
  // numbered from 1 on their own.
  EXPECT_EQ(Q("SELECT AllTestID,StyleID,TableID,SrcID,SbjID,CptID,ImgID,OrderID FROM AllTest ORDER BY AllTestID"),
            (std::vector<std::string>{"1|6|1|2|7|3|0|1", "2|7|1|2|7|3|0|2", "3|1|1|1|7|1|0|3", "4|2|1|1|7|1|1|4",
                                      "5|3|1|1|7|1|0|5", "6|4|1|1|7|1|0|6", "7|5|1|1|7|1|0|7"}));
  // Chapter 3 gets Sortid 1 and chapter 1 gets Sortid 2, following bank.ini order rather than the
  // ids.
  EXPECT_EQ(Q("SELECT CptID,SrcID,SbjID,Chapter,Sortid,TestedNum FROM Chapter ORDER BY Sortid"),
            (std::vector<std::string>{"3|2|7|第二章 循环系统|1|0", "1|1|7|第一章 呼吸系统|2|0"}));
}

TEST_F(BuiltBankTest, ExplanationsAreLinkedAndMissingOnesAreZero) {
  // Explanation ids run 1, 2, 3 over the questions that have one, in question order. Questions
  // without one store 0, which matches no Explain row, so the join yields '-'.
  EXPECT_EQ(Q("SELECT A.AllTestID,A.EplID,IFNULL(E.Explain,'-') FROM AllTest A LEFT JOIN Explain E "
              "ON E.EplID=A.EplID ORDER BY A.AllTestID"),
            (std::vector<std::string>{"1|1|典型慢阻肺病例。", "2|0|-", "3|2|正常成人安静状态下呼吸频率为12～20次/分。",
                                      "4|0|-", "5|0|-", "6|0|-", "7|3|要点齐全即可。"}));
}

TEST_F(BuiltBankTest, TypeTablesHoldTheTexts) {
  // Empty options are stored as empty strings, and ItemNum counts the options in use. ATEST fills
  // through E with F empty and gets 5; XTEST fills C with D empty and gets 3.
  EXPECT_EQ(Q("SELECT ATestID,MainTitle,A,B,E,F,Answer,ItemNum FROM ATEST"),
            (std::vector<std::string>{"1|成人安静时正常呼吸频率为每分钟|8～10次|12～20次|30次以上||B|5"}));
  EXPECT_EQ(Q("SELECT MainTitle,C,D,Answer,ItemNum FROM XTEST"),
            (std::vector<std::string>{"下图[lung.gif]所示器官的功能有|调节酸碱平衡||AC|3"}));
  EXPECT_EQ(Q("SELECT MainTitle,A,B,Answer FROM PDTEST"),
            (std::vector<std::string>{"肺泡是气体交换的场所。|正确|错误|A"}));
  EXPECT_EQ(Q("SELECT Answer FROM TKTEST"), (std::vector<std::string>{"500"}));
  // The continuation lines of a JDTEST answer are stored joined with CRLF.
  EXPECT_EQ(Q("SELECT Answer FROM JDTEST"),
            (std::vector<std::string>{"慢性咳嗽、咳痰；\r\n气短或呼吸困难；\r\n喘息和胸闷。"}));
}

// Items are numbered from 1 within their group by ItemOrder, and both BTEST items point at the one
// shared-option row, BTESTID 1.
TEST_F(BuiltBankTest, GroupItemsAreOrderedFromOne) {
  EXPECT_EQ(Q("SELECT A3TestID,FrontTitle FROM A3TEST"),
            (std::vector<std::string>{"1|患者，男，65岁，慢性咳嗽、咳痰20年。"}));
  EXPECT_EQ(Q("SELECT A3TestItemID,A3TestID,MainTitle,Answer,ItemOrder,ImgID,EplID FROM A3TestItem ORDER BY 1"),
            (std::vector<std::string>{"1|1|最可能的诊断是|B|1|0|0", "2|1|首选的检查是|A|2|0|0"}));
  EXPECT_EQ(Q("SELECT BTestID,MainTitle,A,E,F FROM BTEST"),
            (std::vector<std::string>{"1|共用备选答案|心房颤动|心室颤动|"}));
  EXPECT_EQ(Q("SELECT BTESTID,BTitle,Answer,ItemOrder FROM BTESTItem ORDER BY BTESTItemID"),
            (std::vector<std::string>{"1|脉搏短绌见于|A|1", "1|最严重的心律失常是|E|2"}));
}

TEST_F(BuiltBankTest, CatalogueAndLearnerDefaults) {
  // Scores are stored as decimal text such as "1.0" and "2.5", and Sortid follows the style id in
  // these rows.
  EXPECT_EQ(Q("SELECT StyleID,Style,Score,Type,Sortid FROM Style WHERE StyleID IN (1,2,7) ORDER BY 1"),
            (std::vector<std::string>{"1|A1型题|1.0|ATEST|1", "2|X型题|2.5|XTEST|2", "7|B型题|1.0|BTEST|7"}));
  // Booleans are stored as the text TRUE or FALSE.
  EXPECT_EQ(Q("SELECT SbjID,Subject,SortID,Enabled FROM Subject"), (std::vector<std::string>{"7|基础知识|1|TRUE"}));
  EXPECT_EQ(Q("SELECT InfoID,Title,Content FROM TestInfo ORDER BY InfoID"),
            (std::vector<std::string>{"001|考试大纲|<p>考试大纲正文</p>\n", "001001|题型说明|<p>题型说明正文</p>\n"}));
  // A new bank has one settings row whose LastCptID of -1 names no chapter. The learner tables
  // start empty, and every AllTest row carries the same defaults, such as UserNoteID -1.
  EXPECT_EQ(Q("SELECT UserSettingID,LastCptID FROM UserSetting"), (std::vector<std::string>{"1|-1"}));
  EXPECT_EQ(Q("SELECT (SELECT COUNT(*) FROM History)+(SELECT COUNT(*) FROM ReplyLog)+(SELECT COUNT(*) FROM "
              "ReportError)+(SELECT COUNT(*) FROM UserNote)"),
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(Q("SELECT DISTINCT TestedNum,IsFav,Star,UserNoteID,IsRight FROM AllTest"),
            (std::vector<std::string>{"0|FALSE|0|-1|FALSE"}));
}

// Each of the seven AppInfo columns must differ from its clear text yet decode back to it through
// DecodeAppText.
TEST_F(BuiltBankTest, AppInfoIsStoredEncodedAndDecodesBack) {
  auto rows = Q("SELECT AppName,AppEName,AppVersion,DbVersion,ErrInfoUrl,Email,HomePage FROM AppInfo");
  // Confirms the table holds exactly one row, since the loop below reads only the first.
  ASSERT_EQ(rows.size(), 1u);
  TLanDb_SQLite conn(db_);
  TBankStmt s(conn.Handle(), "SELECT AppName,AppEName,AppVersion,DbVersion,ErrInfoUrl,Email,HomePage FROM AppInfo");
  ASSERT_TRUE(s.Step());
  const char* expected[] = {"知行题苑·样例",
                            "LorvaneSample",
                            "2027版",
                            "1.0",
                            "http://127.0.0.1:8765/report",
                            "support@example.invalid",
                            "http://www.example.invalid/"};
  for (int c = 0; c < 7; ++c) {
    EXPECT_NE(s.Text(c), expected[c]) << "stored in clear: column " << c;
    EXPECT_EQ(DecodeAppText(s.Text(c)), expected[c]);
  }
}

// Default options lock the output. Its first 16 bytes must equal LockedDbHeader, the locked bank
// must still pass CheckBank, and only Maindb.db may remain in the folder.
TEST(BankBuildTest, OutputIsLockedAndPassesCheck) {
  TFixtureDir dir;
  const std::string db = dir.Path() + "Maindb.db";
  TBankFaults faults = BuildBank(SmallSource, db, {});
  ASSERT_TRUE(faults.empty()) << FormatBankFault(faults.front());
  EXPECT_EQ(Header(db), std::string(reinterpret_cast<const char*>(LockedDbHeader), 16));

  TBankCheckOptions check;
  // Pictures named by the questions are looked up in the source's own images folder.
  check.ImagesDir = SmallSource + "/images";
  TBankFaults found = CheckBank(db, check);
  for (const auto& f : found) ADD_FAILURE() << FormatBankFault(f);

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir.Path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"Maindb.db"}) << "no temporary file may stay behind";
}

// A build that fails must not change a bank already at the target.
TEST(BankBuildTest, AFailedBuildLeavesTheExistingBankAlone) {
  TFixtureDir dir;
  const std::string db = dir.Path() + "Maindb.db";
  ASSERT_TRUE(BuildBank(SmallSource, db, {}).empty());
  const std::string before = ReadAll(db);

  // One question lacks an Answer, so the build gives one fault and the bytes of db must stay as
  // they were.
  WriteFixtureFiles(dir.Path() + "bad", {{"bank.ini", TFixtureBank::DefaultIni({"chapters/c1.txt"})},
                                         {"chapters/c1.txt", "== 1\nQ: 没有答案\nA: 甲\nB: 乙\n"}});
  EXPECT_EQ(BuildBank(dir.Path() + "bad", db, {}).size(), 1u);
  EXPECT_EQ(ReadAll(db), before);

  // A write that fails (the target is a folder) throws and cleans up too.
  fs::create_directories(dir.Path() + "taken");
  // A folder at the target path makes the write fail with an exception rather than a fault list.
  EXPECT_ANY_THROW(BuildBank(SmallSource, dir.Path() + "taken", {}));
  size_t files = 0;
  // Only regular files are counted, since "bad" and "taken" are folders. The one left is Maindb.db
  // from the first build, so no temporary file remains.
  for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}
