// Tests of the bank source reader: broken sources and the faults they give,
// and how texts, keys and image marks are read.
#include "bank/clsBankSource.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bank/clsBankWriter.h"
#include "support/FixtureBank.h"

namespace fs = std::filesystem;

// A minimal bank.ini with one section of each kind; its only chapter names chapters/c1.txt, and it
// ends in a newline.
static const char* const SmallIni =
    "[AppInfo]\nAppName = 测试\nAppEName = T\nAppVersion = 1\n"
    "\n[Source 1]\nName = 来源\n"
    "\n[Subject 1]\nName = 科目\n"
    "\n[Style 1]\nName = A型题\nType = ATEST\n"
    "\n[Chapter 1]\nSource = 1\nSubject = 1\nName = 第一章\nFile = chapters/c1.txt\n";

// One well-formed question of style 1 with options A and B and a one-letter answer, so cases that
// reuse it add no fault of their own.
static const char* const GoodATest = "== 1\nQ: 题干\nA: 甲\nB: 乙\nAnswer: A\n";

// One case of the broken-source suite: the source files to write, and the single printed fault
// that building them must give.
struct TBrokenSource {
  // Also used as the generated test name, so it must be a valid gtest name (letters, digits and
  // underscores).
  const char* Name;
  TFixtureBank::TFiles Files;  // without bank.ini: the fixture's default (styles 1..7 by type)
  const char* Fault;           // the one fault expected, as printed
};

// Lets gtest print a failing parameter by its Name instead of the raw bytes of the struct.
static void PrintTo(const TBrokenSource& c, std::ostream* os) { *os << c.Name; }

static std::vector<TBrokenSource> BrokenSources() {
  using F = TFixtureBank::TFiles;
  return {
      {"MissingAnswer", F{{"chapters/c1.txt", "== 1\nQ: 题干\nA: 甲\nB: 乙\n"}},
       "chapters/c1.txt:1: question 1: missing Answer"},
      {"EmptyAnswer", F{{"chapters/c1.txt", "== 6\nQ: 填空\nAnswer:\n"}},
       "chapters/c1.txt:3: question 1: missing Answer"},
      {"AnswerLetterOutsideAtoF", F{{"chapters/c1.txt", "== 1\nQ: 题干\nA: 甲\nB: 乙\nAnswer: G\n"}},
       "chapters/c1.txt:5: question 1: answer letter \"G\" outside A to F"},
      {"LowerCaseAnswerNeverScores", F{{"chapters/c1.txt", "== 1\nQ: 题干\nA: 甲\nB: 乙\nAnswer: b\n"}},
       "chapters/c1.txt:5: question 1: answer letter \"b\" outside A to F"},
      {"SingleAnswerWithTwoLetters", F{{"chapters/c1.txt", "== 1\nQ: 题干\nA: 甲\nB: 乙\nAnswer: AB\n"}},
       "chapters/c1.txt:5: question 1: answer \"AB\" must be one letter A to F"},
      {"MultipleAnswerNamesEmptyOption",
       F{{"chapters/c1.txt", "; 多选\n\n== 4\nQ: 题干\nA: 甲\nB: 乙\nC: 丙\nAnswer: AD\n"}},
       "chapters/c1.txt:8: question 1: answer letter D names an empty option"},
      {"MultipleAnswerOutOfOrder", F{{"chapters/c1.txt", "== 4\nQ: 题干\nA: 甲\nB: 乙\nC: 丙\nAnswer: CA\n"}},
       "chapters/c1.txt:6: question 1: answer letters \"CA\" must be in alphabetical order without repeats"},
      {"TrueFalseAnswerC", F{{"chapters/c1.txt", "== 7\nQ: 说法\nA: 对\nB: 错\nAnswer: C\n"}},
       "chapters/c1.txt:5: question 1: answer letter \"C\" outside A to B"},
      {"SharedOptionAnswerF",
       F{{"chapters/c1.txt", "== 3\nA: 甲\nB: 乙\nC: 丙\nD: 丁\nE: 戊\nF: 己\n--\nQ: 第一问\nAnswer: F\n"}},
       "chapters/c1.txt:10: question 1 item 1: answer letter \"F\" outside A to E"},
      {"SharedOptionAnswerNamesEmptyOption",
       F{{"chapters/c1.txt", "== 3\nA: 甲\nB: 乙\n--\nQ: 第一问\nAnswer: A\n--\nQ: 第二问\nAnswer: D\n"}},
       "chapters/c1.txt:9: question 1 item 2: answer letter D names an empty shared option"},
      {"CaseItemMissingAnswer", F{{"chapters/c1.txt", "== 2\nCase: 病例\n--\nQ: 问\nA: 甲\nB: 乙\n"}},
       "chapters/c1.txt:3: question 1 item 1: missing Answer"},
      {"GroupWithoutItems", F{{"chapters/c1.txt", "== 2\nCase: 病例\n"}},
       "chapters/c1.txt:1: question 1: a group without items (each item follows a \"--\" line)"},
      {"ItemLineInSingleQuestion", F{{"chapters/c1.txt", "== 1\nQ: 题干\nA: 甲\nB: 乙\nAnswer: A\n--\nQ: 多余\n"}},
       "chapters/c1.txt:6: question 1: \"--\" starts an item of an A3TEST or BTEST group, not of ATEST"},
      {"KeyOfAnotherType", F{{"chapters/c1.txt", "== 5\nQ: 简述\nA: 甲\nAnswer: 要点\n"}},
       "chapters/c1.txt:3: question 1: key A is not used by JDTEST"},
      {"UnknownStyle", F{{"chapters/c1.txt", std::string(GoodATest) + "\n== 9\nQ: 题干\nAnswer: A\n"}},
       "chapters/c1.txt:7: question 2: unknown style 9"},
      {"StyleNotANumber", F{{"chapters/c1.txt", "== A1\nQ: 题干\n"}},
       "chapters/c1.txt:1: question 1: \"== A1\": the style must be a positive integer"},
      {"UnknownKey", F{{"chapters/c1.txt", "== 1\nQ: 题干\nA: 甲\nB: 乙\nG: 庚\nAnswer: A\n"}},
       "chapters/c1.txt:5: question 1: unknown key \"G\""},
      {"DuplicateKey", F{{"chapters/c1.txt", "== 1\nQ: 题干\nA: 甲\nB: 乙\nA: 丙\nAnswer: A\n"}},
       "chapters/c1.txt:5: question 1: duplicate key A"},
      {"NotAKeyLine", F{{"chapters/c1.txt", "== 1\nQ: 题干\n这一行没有键\nA: 甲\nB: 乙\nAnswer: A\n"}},
       "chapters/c1.txt:3: question 1: expected \"Key: value\", \"== STYLE_ID\" or \"--\""},
      {"MissingPicture", F{{"chapters/c1.txt", "== 1\nQ: 如图[heart.gif]所示\nA: 甲\nB: 乙\nAnswer: A\n"}},
       "chapters/c1.txt:2: question 1: picture heart.gif not found in images/"},
      {"MarkWithoutBracket", F{{"chapters/c1.txt", "== 1\nQ: 见heart.gif]\nA: 甲\nB: 乙\nAnswer: A\n"}},
       "chapters/c1.txt:2: question 1: \".gif]\" without its \"[\" in the 100 bytes before it (later marks would "
       "stay text)"},
      {"NotUtf8", F{{"chapters/c1.txt", "== 1\nQ: \xB2\xE2\xCA\xD4\n"}},
       "chapters/c1.txt:2: not UTF-8 text (save the file as UTF-8)"},
      {"UnnamedChapterFile", F{{"chapters/c1.txt", GoodATest}, {"bank.ini", SmallIni}, {"chapters/c2.txt", GoodATest}},
       "chapters/c2.txt: no [Chapter] of bank.ini names this file"},
      {"MissingChapterFile", F{{"bank.ini", SmallIni}}, "chapters/c1.txt: file not found"},
      {"DuplicateStyleId",
       F{{"chapters/c1.txt", GoodATest},
         {"bank.ini", std::string(SmallIni) + "\n[Style 1]\nName = 又一个\nType = XTEST\n"}},
       "bank.ini:22: [Style 1]: duplicate id 1 (first at line 12)"},
      {"UnknownType",
       F{{"chapters/c1.txt", GoodATest},
         {"bank.ini", std::string(SmallIni) + "\n[Style 2]\nName = C型题\nType = CTEST\n"}},
       "bank.ini:24: [Style 2]: unknown type \"CTEST\" (one of ATEST A3TEST BTEST XTEST JDTEST TKTEST PDTEST)"},
      {"UnknownSource",
       F{{"chapters/c1.txt", GoodATest},
         {"chapters/c2.txt", GoodATest},
         {"bank.ini",
          std::string(SmallIni) + "\n[Chapter 2]\nSource = 5\nSubject = 1\nName = 二\nFile = chapters/c2.txt\n"}},
       "bank.ini:23: [Chapter 2]: unknown source 5"},
      {"MissingAppInfo",
       F{{"chapters/c1.txt", GoodATest},
         {"bank.ini", std::string(SmallIni).substr(std::string(SmallIni).find("[Source 1]"))}},
       "bank.ini: [AppInfo]: missing section"},
      {"InfoIdTooShort",
       F{{"chapters/c1.txt", GoodATest},
         {"info/a.html", "<p/>"},
         {"bank.ini", std::string(SmallIni) + "\n[Info 01]\nTitle = 大纲\nFile = info/a.html\n"}},
       "bank.ini:22: [Info 01]: an Info id has at least 3 characters"},
      {"InfoWithoutParent",
       F{{"chapters/c1.txt", GoodATest},
         {"info/a.html", "<p/>"},
         {"bank.ini", std::string(SmallIni) + "\n[Info 002001]\nTitle = 笔记\nFile = info/a.html\n"}},
       "bank.ini:22: [Info 002001]: no parent document [Info 002]"},
      {"UnknownIniKey",
       F{{"chapters/c1.txt", GoodATest},
         {"bank.ini", std::string(SmallIni) + "\n[Source 2]\nTitle = 模拟\nName = 模拟\n"}},
       "bank.ini:23: [Source 2]: unknown key \"Title\" (expected Name)"},
  };
}

// Fixture for the value-parameterised suite; it adds nothing to TestWithParam.
class BrokenSourceTest : public ::testing::TestWithParam<TBrokenSource> {};

// Builds each broken source through the same entry point as a real build, then requires exactly
// the expected fault and an output folder with nothing in it.
TEST_P(BrokenSourceTest, ReportsItsFaultAndLeavesNoFile) {
  const TBrokenSource& c = GetParam();
  TFixtureDir dir;
  TFixtureBank::TFiles files = c.Files;
  // A source without a bank.ini gets the fixture's default one naming chapters/c1.txt, so
  // chapter-file cases only need to supply the chapter.
  bool hasIni = false;
  for (const auto& f : files) hasIni = hasIni || f.first == "bank.ini";
  if (!hasIni) files.push_back({"bank.ini", TFixtureBank::DefaultIni({"chapters/c1.txt"})});
  WriteFixtureFiles(dir.Path() + "src", files);
  // The output folder is created before the build so the final emptiness check can see any file
  // left behind, whether final or temporary.
  fs::create_directories(dir.Path() + "out");
  const std::string out = dir.Path() + "out/Maindb.db";

  TBankFaults faults = BuildBank(dir.Path() + "src", out, {});

  std::vector<std::string> printed;
  // Comparing printed strings checks the file, line, question label and message together, and a
  // one-element vector also fails if extra faults appear.
  for (const auto& f : faults) printed.push_back(FormatBankFault(f));
  EXPECT_EQ(printed, std::vector<std::string>{c.Fault});
  EXPECT_TRUE(fs::is_empty(dir.Path() + "out")) << "a broken source must leave no file behind";
}

// The name generator gives each instance its case's Name, e.g.
// Faults/BrokenSourceTest.ReportsItsFaultAndLeavesNoFile/MissingAnswer.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenSourceTest, ::testing::ValuesIn(BrokenSources()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(BankSourceTest, OneRunReportsEveryFaultWithTheSourcePrefix) {
  TFixtureDir dir;
  WriteFixtureFiles(dir.Path(), {{"bank.ini", TFixtureBank::DefaultIni({"chapters/c1.txt"})},
                                 {"chapters/c1.txt", "== 1\nQ: 一\nA: 甲\nB: 乙\n\n== 1\nQ: 二\nA: 甲\nB: 乙\n"}});
  TBankFaults faults;
  // The second argument is the extra folder searched for pictures; it is empty here because no
  // picture is named.
  ReadBankSource(dir.Path(), "", faults);
  ASSERT_EQ(faults.size(), 2u);
  // Given a prefix, FormatBankFault puts it and a "/" before the file name.
  EXPECT_EQ(FormatBankFault(faults[1], "bank/demo"), "bank/demo/chapters/c1.txt:6: question 2: missing Answer");
}

TEST(BankSourceTest, ReadsValuesContinuationsCommentsAndImageMarks) {
  TFixtureDir dir;
  // The chapter mixes CRLF and LF endings and opens with leading bytes before a ";" comment line.
  // The first question uses a full-width colon after Q and the lowercase key name "answer", and
  // both are accepted.
  WriteFixtureFiles(dir.Path(), {{"bank.ini", TFixtureBank::DefaultIni({"chapters/c1.txt"})},
                                 {"images/a.jpg", "x"},
                                 {"chapters/c1.txt",
                                  "\xEF\xBB\xBF; a comment line\r\n"
                                  "== 5\r\n"
                                  "Q：全角冒号也可以\r\n"
                                  "answer: 第一行\r\n"
                                  "  第二行\r\n"
                                  "\r\n"
                                  "\t第三行\r\n"
                                  "== 2\n"
                                  "Case: 病例 [a.jpg]\n"
                                  "Explain: 组的解析\n"
                                  "--\n"
                                  "Q: 问一\nA: 甲\nB: 乙\nAnswer: B\n"
                                  "--\n"
                                  "Q: 问二 [a.jpg]\nA: 甲\nB: 乙\nC: 丙\nAnswer: AC\n"}});
  TBankFaults faults;
  // Reads the source into memory without writing a bank, collecting faults in the vector passed by
  // reference.
  TBankSourceData bank = ReadBankSource(dir.Path(), "", faults);
  // The streamed message is built only when the assertion fails, that is when faults is non-empty,
  // so front() is valid there.
  ASSERT_TRUE(faults.empty()) << FormatBankFault(faults.front());
  ASSERT_EQ(bank.Chapters.size(), 1u);
  const auto& qs = bank.Chapters[0].Questions;
  ASSERT_EQ(qs.size(), 2u);
  EXPECT_EQ(qs[0].Type, JDTEST);
  EXPECT_EQ(qs[0].Q, "全角冒号也可以");
  // Indented lines continue the previous value. The blank line between them is dropped, and the
  // parts are joined with CRLF into three lines with no empty one.
  EXPECT_EQ(qs[0].Answer, "第一行\r\n第二行\r\n第三行");
  EXPECT_FALSE(qs[0].HasImage);
  EXPECT_EQ(qs[1].Type, A3TEST);
  EXPECT_EQ(qs[1].Explain, "组的解析");
  ASSERT_EQ(qs[1].Items.size(), 2u);
  // Item 1 has no mark of its own although the group's Case has one, so an item's flag does not
  // inherit the Case; the group's flag is true.
  EXPECT_FALSE(qs[1].Items[0].HasImage);
  EXPECT_TRUE(qs[1].Items[1].HasImage);
  EXPECT_TRUE(qs[1].HasImage);
  // Multiple-answer letters already in order pass through unchanged.
  EXPECT_EQ(qs[1].Items[1].Answer, "AC");
}

TEST(BankSourceTest, PicturesAreFoundInTheSourceOrTheImagesFolder) {
  TFixtureDir dir;
  // in-src.gif lies in the source's images folder. elsewhere.jpg exists only in a sibling folder,
  // which the reader searches only when that folder is passed as the second argument.
  WriteFixtureFiles(dir.Path(), {{"src/bank.ini", TFixtureBank::DefaultIni({"chapters/c1.txt"})},
                                 {"src/chapters/c1.txt", "== 6\nQ: [in-src.gif] [elsewhere.jpg]\nAnswer: 1\n"},
                                 {"src/images/in-src.gif", "x"},
                                 {"menu-images/elsewhere.jpg", "x"}});
  TBankFaults without;
  ReadBankSource(dir.Path() + "src", "", without);
  ASSERT_EQ(without.size(), 1u);
  // Fault holds just the message; the file and line prefix appear only through FormatBankFault.
  EXPECT_EQ(without[0].Fault, "picture elsewhere.jpg not found in images/");

  TBankFaults with;
  ReadBankSource(dir.Path() + "src", dir.Path() + "menu-images", with);
  EXPECT_TRUE(with.empty());
}

TEST(BankSourceTest, StylesBeyondFourteenAreAFault) {
  std::string ini = "[AppInfo]\nAppName = 测试\nAppEName = T\nAppVersion = 1\n";
  for (int i = 1; i <= 15; ++i) ini += "[Style " + std::to_string(i) + "]\nName = 题型\nType = ATEST\n";
  TFixtureDir dir;
  // No chapter file is written, and the single expected fault shows the style count is the only
  // problem reported here.
  WriteFixtureFiles(dir.Path(), {{"bank.ini", ini}});
  TBankFaults faults;
  ReadBankSource(dir.Path(), "", faults);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(FormatBankFault(faults[0]), "bank.ini:47: [Style 15]: more than 14 styles");
}

// FindImageMarks returns marks in text order and keeps duplicates; a broken mark's Name is just
// its extension, which the test prints with a "!" prefix.
TEST(BankSourceTest, FindImageMarksAsThePageDoes) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Names;  // "!" prefix: broken
  } cases[] = {
      {"无图", {}},
      {"[a.gif]和[b.jpg]及[a.gif]", {"a.gif", "b.jpg", "a.gif"}},
      {"[x.GIF]大写不算", {}},
      {"见 [图 1.gif]", {"图 1.gif"}},
      // The "[" may stand at most 100 bytes before ".gif]".
      {"[" + std::string(99, 'x') + ".gif]", {std::string(99, 'x') + ".gif"}},
      {"[" + std::string(100, 'x') + ".gif]", {"!gif"}},
      {"[a.gif" + std::string(100, 'x') + ".jpg][b.gif]", {"!jpg", "b.gif"}},
      {"[a.png]与[b.gif]及[c.PNG]", {"a.png", "b.gif"}},
      {"[" + std::string(100, 'x') + ".png][d.png]", {"!png", "d.png"}},
  };
  // With 99 x's the "[" sits exactly 100 bytes before ".gif]" and the mark is found. With 100 x's
  // it sits 101 bytes back and gives a broken "gif". Uppercase .GIF and .PNG never match. In the
  // "[a.gif" case no "]" follows that .gif, so the later ".jpg]" is broken, while "[b.gif]" is
  // still found. Names may hold spaces and non-ASCII text.
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& m : FindImageMarks(c.Text)) got.push_back((m.Broken ? "!" : "") + m.Name);
    EXPECT_EQ(got, c.Names) << c.Text;
  }
}
