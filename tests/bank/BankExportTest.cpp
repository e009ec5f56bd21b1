// Tests of `export csv`: the file spreadsheet programs read, the bank left as
// it was, and the round trip — importing the export gives the same questions.
#include "bank/clsBankExport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "bank/clsBankCheck.h"
#include "bank/clsBankImport.h"
#include "bank/clsBankStmt.h"
#include "bank/clsBankWriter.h"
#include "bank/clsImportFormats.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"
#include "platform/clsPlatformFile.h"

// Binary read of the whole file, used for byte-for-byte comparisons of banks and CSV files.
static std::string Bytes(const std::string& file) {
  std::ifstream in(PlatformPath(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every question of a bank as text, read straight from its tables in chapter
// order: where it is, its style, its texts and its items. Keys are left out:
// they are the bank's own business.
static std::vector<std::string> Questions(const std::string& db) {
  // The bank is read through a TBankReadCopy, so the locked original is never opened directly.
  TBankReadCopy copy(db);  // the banks are locked
  TLanDb_SQLite conn(copy.Path());
  sqlite3* h = conn.Handle();
  std::vector<std::string> out;
  // Runs one query with id bound to its single parameter. Each row is written as "[col|col|...]",
  // so two items give "[a|b][c|d]", and no rows give "".
  auto rows = [&](const std::string& sql, long long id) {
    TBankStmt s(h, sql);
    s.Bind(1, id);
    std::string all;
    while (s.Step()) {
      all += "[";
      for (int c = 0; c < s.Columns(); ++c) all += (c ? "|" : "") + s.Text(c);
      all += "]";
    }
    return all;
  };
  // One row per question, with names in place of keys, ordered by chapter Sortid and then OrderID.
  // Two banks with different keys therefore compare equal when their questions are the same.
  // Column 0, TableID, is used only to find the question's own rows.
  TBankStmt q(
      h,
      "SELECT A.TableID,R.Source,J.Subject,C.Chapter,S.Style,S.Type,IFNULL(E.Explain,''),A.ImgID FROM AllTest A "
      "JOIN Chapter C ON C.CptID=A.CptID JOIN Source R ON R.SrcID=A.SrcID JOIN Subject J ON J.SbjID=A.SbjID "
      "JOIN Style S ON S.StyleID=A.StyleID LEFT JOIN Explain E ON E.EplID=A.EplID "
      "ORDER BY C.Sortid,A.OrderID");
  while (q.Step()) {
    const long long id = q.Int(0);
    const std::string type = q.Text(5);
    std::string line;
    // Columns 1 to 7 (source, subject, chapter, style, type, explanation and ImgID) each end with
    // "|".
    for (int c = 1; c < 8; ++c) line += q.Text(c) + "|";
    // The type picks the table and columns to read. Any type not named here falls to the BTEST
    // queries, which read the group and then its items in ItemOrder.
    if (type == "ATEST" || type == "XTEST")
      line += rows("SELECT MainTitle,A,B,C,D,E,F,Answer,ItemNum FROM " + type + " WHERE " +
                       (type == "ATEST" ? "ATestID" : "XTestID") + "=?",
                   id);
    else if (type == "PDTEST")
      line += rows("SELECT MainTitle,A,B,Answer FROM PDTEST WHERE PDTestID=?", id);
    else if (type == "JDTEST")
      line += rows("SELECT MainTitle,Answer FROM JDTEST WHERE JDTestID=?", id);
    else if (type == "TKTEST")
      line += rows("SELECT MainTitle,Answer FROM TKTEST WHERE TKTestID=?", id);
    else if (type == "A3TEST")
      line += rows("SELECT FrontTitle FROM A3TEST WHERE A3TestID=?", id) +
              rows(
                  "SELECT I.MainTitle,I.A,I.B,I.C,I.D,I.E,I.F,I.Answer,I.ItemOrder,I.ItemNum,I.ImgID,"
                  "IFNULL(E.Explain,'') FROM A3TestItem I LEFT JOIN Explain E ON E.EplID=I.EplID "
                  "WHERE A3TestID=? ORDER BY ItemOrder",
                  id);
    else
      line += rows("SELECT MainTitle,A,B,C,D,E,F,ItemNum FROM BTEST WHERE BTestID=?", id) +
              rows(
                  "SELECT I.BTitle,I.Answer,I.ItemOrder,I.ImgID,IFNULL(E.Explain,'') FROM BTESTItem I "
                  "LEFT JOIN Explain E ON E.EplID=I.EplID WHERE BTESTID=? ORDER BY ItemOrder",
                  id);
    out.push_back(line);
  }
  return out;
}

// Two sources, two subjects, all seven types, texts with commas, quotes,
// line breaks and image marks, explanations on groups and on items.
static const char* const RoundIni =
    "[AppInfo]\nAppName = 测试\nAppEName = T\nAppVersion = 1\n"
    "\n[Source 1]\nName = 历年真题\n\n[Source 2]\nName = 模拟试题\n"
    "\n[Subject 1]\nName = 基础知识\n\n[Subject 2]\nName = 专业实务\n"
    "\n[Style 1]\nName = A1型题\nType = ATEST\n\n[Style 2]\nName = A2型题\nType = ATEST\n"
    "\n[Style 3]\nName = X型题\nType = XTEST\n\n[Style 4]\nName = 判断\nType = PDTEST\n"
    "\n[Style 5]\nName = 填空\nType = TKTEST\n\n[Style 6]\nName = 简答\nType = JDTEST\n"
    "\n[Style 7]\nName = A3型题\nType = A3TEST\n\n[Style 8]\nName = B1型题\nType = BTEST\n"
    "\n[Chapter 5]\nSource = 2\nSubject = 2\nName = 模拟一\nFile = chapters/m.txt\n"
    "\n[Chapter 2]\nSource = 1\nSubject = 1\nName = 第一章, \"呼吸\"\nFile = chapters/a.txt\n";

static const char* const RoundA =
    "== 1\nQ: 成人呼吸频率，每分钟\nA: 8～10次\nB: 12～20次\nC: \"22\"次\nAnswer: B\nExplain: 第一行\n  第二行\n\n"
    "== 2\nQ: 看图 [p1.gif] 作答\nA: 甲\nB: 乙\nC: 丙\nD: 丁\nE: 戊\nF: 己\nAnswer: F\n\n"
    "== 3\nQ: 多选\nA: 甲\nB: 乙\nC: 丙\nAnswer: AC\n\n"
    "== 4\nQ: 判断, 对吗\nA: 对\nB: 错\nAnswer: B\nExplain: 错的\n\n"
    "== 5\nQ: 填____空\nAnswer: 60～100\n\n"
    "== 6\nQ: 简答\nAnswer: 要点一\n  要点二\n";

static const char* const RoundM =
    "== 7\nCase: 患者，男，65岁\n  咳嗽20年\nExplain: 组解析\n--\nQ: 诊断\nA: 哮喘\nB: 慢阻肺\nAnswer: B\nExplain: 项解析\n"
    "--\nQ: 检查\nA: 肺功能\nB: 血常规\nC: CT\nAnswer: AC\n\n"
    "== 8\nQ: 配伍标题\nA: 喉头水肿\nB: 哮喘\nC: 肺炎\nExplain: B组解析\n--\nQ: 吸气性\nAnswer: A\n--\nQ: 呼气性\nAnswer: B\n"
    "Explain: B项解析\n\n"
    "== 8\nA: 甲\nB: 乙\n--\nQ: 无标题组\nAnswer: A\n\n"
    "== 1\nQ: 第二章的单选\nA: 甲\nB: 乙\nAnswer: A\n";

class BankExportTest : public ::testing::Test {
 protected:
  // Builds the round-trip bank from the INI, two chapter files and a picture. A build fault is
  // recorded with ADD_FAILURE, because fatal assertions cannot be used in a constructor.
  BankExportTest() {
    WriteFixtureFiles(
        dir_.Path() + "src/",
        {{"bank.ini", RoundIni}, {"chapters/a.txt", RoundA}, {"chapters/m.txt", RoundM}, {"images/p1.gif", "GIF89a"}});
    db_ = dir_.Path() + "bank.db";
    TBankFaults f = BuildBank(dir_.Path() + "src", db_, {});
    if (!f.empty()) ADD_FAILURE() << FormatBankFault(f.front());
  }
  TFixtureDir dir_;
  std::string db_;
};

TEST_F(BankExportTest, ImportingTheExportGivesTheSameQuestions) {
  const std::string csv = dir_.Path() + "out.csv";
  // 10 questions: chapters/a.txt holds 6, and chapters/m.txt holds 4 (one case group, two B groups
  // and one single choice).
  EXPECT_EQ(ExportBankCsv(db_, csv), 10);
  TImportSet set;
  // The export is read back as CSV import input, and any fault in it stops the test.
  ReadImportFiles("csv", {csv}, {}, set);
  ASSERT_TRUE(set.Faults.empty()) << FormatBankFault(set.Faults.front());
  const std::string again = dir_.Path() + "again.db";
  // Default options (Into not set) write a new bank, again.db.
  ASSERT_TRUE(ImportIntoBank(again, set, {}).Written);
  const std::vector<std::string> original = Questions(db_);
  ASSERT_EQ(original.size(), 10u);
  // The comparison is by text rather than by keys, because the keys of the new bank may differ.
  EXPECT_EQ(Questions(again), original);
  // And the export of the copy is the export of the original, byte for byte.
  const std::string csv2 = dir_.Path() + "out2.csv";
  ExportBankCsv(again, csv2);
  // Exporting the re-imported bank must give identical bytes, which shows that nothing is lost or
  // reordered.
  EXPECT_EQ(Bytes(csv2), Bytes(csv));
}

TEST_F(BankExportTest, TheFileIsUtf8WithBomAndCrLfAndTheBankIsNotTouched) {
  // The bank's bytes are taken before the export, to show the export does not change it.
  const std::string before = Bytes(db_);
  const std::string csv = dir_.Path() + "out.csv";
  ExportBankCsv(db_, csv);
  EXPECT_EQ(Bytes(db_), before);
  const std::string text = Bytes(csv);
  // The file must start with the UTF-8 byte order mark.
  ASSERT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
  const size_t eol = text.find("\r\n");
  // The header row is the text between the mark and the first CRLF.
  EXPECT_EQ(text.substr(3, eol - 3),
            "题型,题型名称,来源,科目,章节,组号,共用题干,题干,选项A,选项B,选项C,选项D,选项E,选项F,答案,解析,共用解析");
  // The first chapter in sort order is 模拟一; its case group opens the file,
  // the group's own values on its first row only.
  const std::string first =
      "案例题,A3型题,模拟试题,专业实务,模拟一,1,\"患者，男，65岁\r\n咳嗽20年\",诊断,哮喘,慢阻肺,,,,,B,项解析,组解析\r\n"
      "案例题,A3型题,模拟试题,专业实务,模拟一,1,,检查,肺功能,血常规,CT,,,,AC,,\r\n";
  // The case group's stem and group explanation appear only on its first row; the second item
  // leaves those columns empty. The two-line stem is quoted, and its line break is written as
  // CRLF.
  EXPECT_EQ(text.substr(eol + 2, first.size()), first);
}

// Texts a spreadsheet would run as formulas: each is written with its text
// mark, and importing the export gives every text back as it was, marks of
// its own included.
TEST(BankExportFormulaTest, FormulaTextsAreMarkedAndReadBackAsTheyWere) {
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path() + "src/",
                    {{"bank.ini",
                      "[AppInfo]\nAppName = 测试\nAppEName = T\nAppVersion = 1\n"
                      "\n[Source 1]\nName = -来源\n\n[Subject 1]\nName = @SUM(1+1)\n"
                      "\n[Style 1]\nName = +单选\nType = ATEST\n\n[Style 5]\nName = 填空\nType = TKTEST\n"
                      "\n[Chapter 1]\nSource = 1\nSubject = 1\nName = =HYPERLINK(\"http://x\",\"看\")\n"
                      "File = chapters/f.txt\n"},
                     {"chapters/f.txt",
                      "== 1\nQ: =cmd|' /C calc'!A0\nA: +1\nB: -1\nC: '=自带标记\nAnswer: A\nExplain: @SUM(A1)\n\n"
                      "== 5\nQ: 零下____度\nAnswer: -1\n\n"
                      "== 5\nQ: 填\nAnswer: -2+3+cmd|' /C calc'!A0\n"}});
  const std::string db = dir.Path() + "bank.db";
  ASSERT_TRUE(BuildBank(dir.Path() + "src", db, {}).empty());
  const std::string csv = dir.Path() + "out.csv";
  // 3 questions: one single choice and two fill-in questions.
  ASSERT_EQ(ExportBankCsv(db, csv), 3);
  const std::string text = Bytes(csv);
  // Source, subject and chapter start with "-", "@" and "=", so each gets a leading apostrophe.
  // The chapter name also contains commas and quotes, so it is quoted with its inner quotes
  // doubled.
  const std::string place = "'-来源,'@SUM(1+1),\"'=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\",";
  // Text starting with "=" or "+" is marked, but the option "-1" is written bare. A text that
  // already starts with an apostrophe gets a second one, so the import can give its own mark back.
  EXPECT_NE(text.find("单选题,'+单选," + place + ",,'=cmd|' /C calc'!A0,'+1,-1,''=自带标记,,,,A,'@SUM(A1),\r\n"),
            std::string::npos)
      << text;
  // The answer "-1" is also written without a mark, like the option.
  EXPECT_NE(text.find("填空题,填空," + place + ",,零下____度,,,,,,,-1,,\r\n"), std::string::npos) << text;
  // The second fill-in answer starts with "-" but holds more than a number, so it is marked.
  EXPECT_NE(text.find(",,填,,,,,,,'-2+3+cmd|' /C calc'!A0,,\r\n"), std::string::npos) << text;

  TImportSet set;
  ReadImportFiles("csv", {csv}, {}, set);
  ASSERT_TRUE(set.Faults.empty()) << FormatBankFault(set.Faults.front());
  const std::string again = dir.Path() + "again.db";
  ASSERT_TRUE(ImportIntoBank(again, set, {}).Written);
  // The import removes only the added marks, so every text, apostrophes of its own included,
  // matches the built bank.
  EXPECT_EQ(Questions(again), Questions(db));
}

TEST(BankExportFailureTest, AFileThatIsNoBankIsRefusedAndNothingWritten) {
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path(), {{"not.db", "just text"}});
  // A file that is not a bank makes the export throw before the output file is created.
  EXPECT_ANY_THROW(ExportBankCsv(dir.Path() + "not.db", dir.Path() + "out.csv"));
  EXPECT_FALSE(std::ifstream(PlatformPath(dir.Path() + "out.csv")).good());
}

TEST(BankExportFailureTest, AFileThatCannotBeWrittenSaysWhyAndWhatWasLeft) {
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path() + "src/", {{"bank.ini", TFixtureBank::DefaultIni({"chapters/c1.txt"})},
                                          {"chapters/c1.txt", "== 1\nQ: 题\nA: 甲\nB: 乙\nAnswer: A\n"}});
  ASSERT_TRUE(BuildBank(dir.Path() + "src", dir.Path() + "bank.db", {}).empty());
  // The folder "missing" does not exist, so no file can be created in it.
  const std::string out = dir.Path() + "missing/out.csv";
  try {
    ExportBankCsv(dir.Path() + "bank.db", out);
    ADD_FAILURE() << "exported into a folder that is not there";
  } catch (const std::runtime_error& e) {
    // The message names the target, the reason the file could not be created and the system's
    // error text, and ends by saying the target was not changed.
    EXPECT_EQ(std::string(e.what()), "cannot export to " + out + " (cannot create a file next to " + out +
                                         ": No such file or directory); " + out + " was not changed");
  }
}
