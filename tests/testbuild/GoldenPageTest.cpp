// Golden pages: a small chapter holding one question of every type, and the
// page text each builder and the chapter assembler give for it.
#include <gtest/gtest.h>

#include <string>

#include "support/FixtureBank.h"
#include "testbuild/PageFixture.h"
#include "storage/clsLanBs_Main.h"
#include "testbuild/clsCreateTest_A3TEST.h"
#include "testbuild/clsCreateTest_ATEST.h"
#include "testbuild/clsCreateTest_BTEST.h"
#include "testbuild/clsCreateTest_Chapter.h"
#include "testbuild/clsCreateTest_JDTEST.h"
#include "testbuild/clsCreateTest_PDTEST.h"
#include "testbuild/clsCreateTest_TKTEST.h"
#include "testbuild/clsCreateTest_XTEST.h"

// Styles of the fixture bank: StyleID = type value + 1.
enum { sATEST = 1, sA3TEST = 2, sBTEST = 3, sXTEST = 4, sJDTEST = 5, sTKTEST = 6, sPDTEST = 7 };

// AllTestIDs follow the file order.
static const char* const EveryTypeChapter =
    "== 1\n"
    "Q: 成人呼吸 a<b & c\n"
    "A: 8次\nB: 16次\nC: 30次\n"
    "Answer: B\n"
    "Explain: 正常12～20次。\n"
    "\n"
    "== 4\n"
    "Q: 属于呼吸系统的是\n"
    "A: 肺\nB: 心\nC: 气管\nD: 肾\n"
    "Answer: AC\n"
    "\n"
    "== 7\n"
    "Q: 肺是呼吸器官\n"
    "A: 对\nB: 错\n"
    "Answer: A\n"
    "\n"
    "== 5\n"
    "Q: 简述呼吸的过程\n"
    "Answer: 肺通气\"与\"换气\n"
    "\n"
    "== 6\n"
    "Q: 正常成人呼吸____次/分\n"
    "Answer: 12～20\n"
    "\n"
    "== 2\n"
    "Case: 患者，男，65岁\n"
    "Explain: 典型病例\n"
    "--\nQ: 最可能的诊断是\nA: 哮喘\nB: 慢阻肺\nAnswer: B\n"
    "--\nQ: 应做的检查是\nA: 肺功能\nB: 血常规\nC: CT\nAnswer: AC\n"
    "\n"
    "== 3\n"
    "A: 肺\nB: 心\nC: 肝<脏>\n"
    "--\nQ: 呼吸器官\nAnswer: A\n"
    "--\nQ: 循环器官\nAnswer: B\n";

// Each test gets a fresh fixture bank holding only EveryTypeChapter as chapter 1, so every builder
// reads the same seven questions, with AllTestIDs 1 to 7 in file order.
class GoldenPageTest : public ::testing::Test {
 protected:
  // The bank lives as long as the fixture, so the builders called inside a test body find the
  // chapter file in place.
  TFixtureBank Bank{{{"chapters/c1.txt", EveryTypeChapter}}};
};

static std::string ExpectedATEST(int No) {
  std::string B = Base(1, sATEST);
  return Block(B, std::to_string(No) + "．成人呼吸&nbsp;a&lt;b&nbsp;&amp;&nbsp;c",
               Option("radio", B, "A", "8次") + "<br />" + Option("radio", B, "B", "16次") + "<br />" +
                   Option("radio", B, "C", "30次")) +
         ToolBar(1, B, "B　解题思路：正常12～20次。", "B") + AnswerInput(B, "B");
}

// The record is {StyleNo, TestNo, StyleID}. One section with one question moves both counters on
// by one, from 1 to 2.
TEST_F(GoldenPageTest, SingleAnswer) {
  TTestNumberRec Num{1, 1, sATEST};
  std::string Html = TCreateTest_ATEST().CreateTestByChapter(1, Num, "");
  EXPECT_EQ(Html, StyleHeader("一、ATEST说明") + ExpectedATEST(1));
  EXPECT_EQ(Num.StyleNo, 2);
  EXPECT_EQ(Num.TestNo, 2);
}

// StyleNo 3 picks the "三、" heading and TestNo 9 numbers the question "9．". The AllTestID stays 2
// because that is its place in the file, whatever number it shows.
TEST_F(GoldenPageTest, MultipleAnswer) {
  TTestNumberRec Num{3, 9, sXTEST};
  std::string B = Base(2, sXTEST);
  EXPECT_EQ(TCreateTest_XTEST().CreateTestByChapter(1, Num, ""),
            StyleHeader("三、XTEST说明") +
                Block(B, "9．属于呼吸系统的是",
                      Option("checkbox", B, "A", "肺") + "<br />" + Option("checkbox", B, "B", "心") + "<br />" +
                          Option("checkbox", B, "C", "气管") + "<br />" + Option("checkbox", B, "D", "肾")) +
                ToolBar(2, B, "AC", "AC") + AnswerInput(B, "AC"));
}

// Base(3, sPDTEST) gives the true/false question, third in the file. Its two fixed options 对 and 错
// are radio buttons, like a single-answer question.
TEST_F(GoldenPageTest, TrueFalse) {
  TTestNumberRec Num{1, 1, sPDTEST};
  std::string B = Base(3, sPDTEST);
  EXPECT_EQ(TCreateTest_PDTEST().CreateTestByChapter(1, Num, ""),
            StyleHeader("一、PDTEST说明") +
                Block(B, "1．肺是呼吸器官", Option("radio", B, "A", "对") + "<br />" + Option("radio", B, "B", "错")) +
                ToolBar(3, B, "A", "A") + AnswerInput(B, "A"));
}

// The quotes in the stored answer appear as &quot; in the shown answer, the report link and the
// hidden input alike.
TEST_F(GoldenPageTest, ShortAnswerKeepsQuotesOfTheAnswerIntact) {
  TTestNumberRec Num{1, 1, sJDTEST};
  std::string B = Base(4, sJDTEST);
  // The display escapes the answer; the attribute values carry it so that the
  // browser reads back exactly the stored text.
  EXPECT_EQ(TCreateTest_JDTEST().CreateTestByChapter(1, Num, ""),
            StyleHeader("一、JDTEST说明") +
                Block(B, "1．简述呼吸的过程",
                      "<textarea name=\"" + B + "_Reply\" cols=\"86\" rows=\"5\" class=\"FlatInput\"></textarea>") +
                ToolBar(4, B, "肺通气&quot;与&quot;换气", "肺通气&quot;与&quot;换气") +
                AnswerInput(B, "肺通气&quot;与&quot;换气"));
}

// The fill-in question gets one text field with a fixed size of 80 and a maxlength of 200, not one
// box per blank.
TEST_F(GoldenPageTest, FillIn) {
  TTestNumberRec Num{1, 1, sTKTEST};
  std::string B = Base(5, sTKTEST);
  EXPECT_EQ(TCreateTest_TKTEST().CreateTestByChapter(1, Num, ""),
            StyleHeader("一、TKTEST说明") +
                Block(B, "1．正常成人呼吸____次/分",
                      "答案：<input name=\"" + B +
                          "_Reply\" type=\"text\" class=\"FlatInput\" size=\"80\" maxlength=\"200\"/>") +
                ToolBar(5, B, "12～20", "12～20") + AnswerInput(B, "12～20"));
}

// The group block uses NoChildTable; its items use the child name A3TESTITEM with ChildIDs 1 and
// 2. For First = 5 the header reads "（5-6题共用题干）". Each item's hidden answer follows its own block,
// and a single toolbar closes the group with "5．B；6．AC". Only its display text adds the
// explanation.
static std::string ExpectedA3(int First) {
  std::string G = Base(6, sA3TEST);
  std::string I1 = Base(6, sA3TEST, "A3TESTITEM", 1), I2 = Base(6, sA3TEST, "A3TESTITEM", 2);
  std::string N1 = std::to_string(First), N2 = std::to_string(First + 1);
  return GroupHeader("（" + N1 + "-" + N2 + "题共用题干）", "患者，男，65岁") +
         Block(I1, N1 + "．最可能的诊断是",
               Option("radio", I1, "A", "哮喘") + "<br />" + Option("radio", I1, "B", "慢阻肺")) +
         AnswerInput(I1, "B") +
         Block(I2, N2 + "．应做的检查是",
               Option("checkbox", I2, "A", "肺功能") + "<br />" + Option("checkbox", I2, "B", "血常规") + "<br />" +
                   Option("checkbox", I2, "C", "CT")) +
         AnswerInput(I2, "AC") +
         ToolBar(6, G, N1 + "．B；" + N2 + "．AC　解题思路：典型病例", N1 + "．B；" + N2 + "．AC");
}

// The two items use two question numbers, so TestNo goes from 5 to 7. The one section moves
// StyleNo from 2 to 3.
TEST_F(GoldenPageTest, CaseGroup) {
  TTestNumberRec Num{2, 5, sA3TEST};
  EXPECT_EQ(TCreateTest_A3TEST().CreateTestByChapter(1, Num, ""), StyleHeader("二、A3TEST说明") + ExpectedA3(5));
  EXPECT_EQ(Num.TestNo, 7);
  EXPECT_EQ(Num.StyleNo, 3);
}

// The shared options are joined by "<br />" without escaping, so "肝<脏>" stays raw. Every item row
// offers the select letters A to E even though only three options exist.
static std::string ExpectedB(int First) {
  std::string G = Base(7, sBTEST);
  std::string I1 = Base(7, sBTEST, "BTESTITEM", 1), I2 = Base(7, sBTEST, "BTESTITEM", 2);
  std::string N1 = std::to_string(First), N2 = std::to_string(First + 1);
  // The shared options are shown as stored; the item titles are escaped.
  return GroupHeader("（" + N1 + "-" + N2 + "题共用备选答案）", "A．肺<br />B．心<br />C．肝<脏>") + ItemTableOpen() +
         SelectRow(I1, N1 + "．呼吸器官") + AnswerInput(I1, "A") + SelectRow(I2, N2 + "．循环器官") +
         AnswerInput(I2, "B") + "</table>" + ToolBar(7, G, N1 + "．A；" + N2 + "．B", N1 + "．A；" + N2 + "．B");
}

// The bank gives the BTEST group no MainTitle, so the group header holds only the option list.
TEST_F(GoldenPageTest, SharedOptionGroupWithoutHeading) {
  TTestNumberRec Num{1, 1, sBTEST};
  EXPECT_EQ(TCreateTest_BTEST().CreateTestByChapter(1, Num, ""), StyleHeader("一、BTEST说明") + ExpectedB(1));
}

// Writing a MainTitle to the BTEST rows shows that the heading is escaped ("A&B" becomes
// "A&amp;B") and placed ahead of the options in the same cell.
TEST_F(GoldenPageTest, SharedOptionGroupWithHeading) {
  TLanBs_Main Db;
  Db.ExecSQL("UPDATE [BTEST] SET [MainTitle]='脏器 A&B'");
  TTestNumberRec Num{1, 1, sBTEST};
  std::string Html = TCreateTest_BTEST().CreateTestByChapter(1, Num, "");
  EXPECT_NE(Html.find("<TD class=\"TestContent\">脏器&nbsp;A&amp;B<br />A．肺<br />B．心"), std::string::npos);
}

// Sections follow the StyleID order (ATEST, A3TEST, BTEST, XTEST, JDTEST, TKTEST, PDTEST), not
// file order, and are headed 一 to 七. Question numbers run on across them: 1, 2–3, 4–5, 6, 7, 8, 9.
TEST_F(GoldenPageTest, ChapterPageNumbersSectionsAndQuestionsAcrossThePage) {
  std::string Page = TCreateTest_Chapter().CreateTest(1);
  std::string Expected = StyleHeader("一、ATEST说明") + ExpectedATEST(1) + StyleHeader("二、A3TEST说明") +
                         ExpectedA3(2) + StyleHeader("三、BTEST说明") + ExpectedB(4);
  // Base still uses AllTestID 2 for the multiple-answer question, although it is printed sixth.
  std::string B = Base(2, sXTEST);
  Expected += StyleHeader("四、XTEST说明") +
              Block(B, "6．属于呼吸系统的是",
                    Option("checkbox", B, "A", "肺") + "<br />" + Option("checkbox", B, "B", "心") + "<br />" +
                        Option("checkbox", B, "C", "气管") + "<br />" + Option("checkbox", B, "D", "肾")) +
              ToolBar(2, B, "AC", "AC") + AnswerInput(B, "AC");
  B = Base(4, sJDTEST);
  Expected += StyleHeader("五、JDTEST说明") +
              Block(B, "7．简述呼吸的过程",
                    "<textarea name=\"" + B + "_Reply\" cols=\"86\" rows=\"5\" class=\"FlatInput\"></textarea>") +
              ToolBar(4, B, "肺通气&quot;与&quot;换气", "肺通气&quot;与&quot;换气") +
              AnswerInput(B, "肺通气&quot;与&quot;换气");
  B = Base(5, sTKTEST);
  Expected +=
      StyleHeader("六、TKTEST说明") +
      Block(B, "8．正常成人呼吸____次/分",
            "答案：<input name=\"" + B + "_Reply\" type=\"text\" class=\"FlatInput\" size=\"80\" maxlength=\"200\"/>") +
      ToolBar(5, B, "12～20", "12～20") + AnswerInput(B, "12～20");
  B = Base(3, sPDTEST);
  Expected += StyleHeader("七、PDTEST说明") +
              Block(B, "9．肺是呼吸器官", Option("radio", B, "A", "对") + "<br />" + Option("radio", B, "B", "错")) +
              ToolBar(3, B, "A", "A") + AnswerInput(B, "A");
  // PageBody compares only what lies between the form tags; the frame around it is checked piece
  // by piece below.
  EXPECT_EQ(PageBody(Page), Expected);

  // The frame: caption, style sheet and script under the URL of Menu/.
  EXPECT_NE(Page.find("<title>第1章</title>"), std::string::npos);
  // With no menu URL set, the page links its style sheet and script under "/menu".
  EXPECT_NE(Page.find("href=\"/menu/css/main.css\""), std::string::npos);
  EXPECT_NE(Page.find("<script type=\"module\" src=\"/menu/js/testpage.js\"></script>"), std::string::npos);
  EXPECT_NE(Page.find("<form name=\"form1\""), std::string::npos);
  EXPECT_NE(Page.find("<meta charset=\"utf-8\">"), std::string::npos);
}
