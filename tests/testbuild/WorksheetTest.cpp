// Tests of turning a test page into a worksheet: scripts and tool links
// gone, answers hidden or gathered at the end under their question numbers.
#include "testbuild/clsWorksheet.h"

#include <gtest/gtest.h>

#include "support/FixtureBank.h"
#include "testbuild/clsCreateTest_Chapter.h"

// A page in the builders' shape: two single questions and a group whose
// answer block follows its items; the second answer holds a span of its own.
static const std::string Page =
    "<html><head><title>t</title><script type=\"module\" src=\"/menu/js/testpage.js\"></script></head><body>"
    "<SPAN id=\"ID_1_NoChildTable_0_1_Color\">1．甲</SPAN><TABLE id=\"ToolBar1\"><TR><TD class=\"TestToolBar\">"
    "<span id=\"ID_1_NoChildTable_0_1_ShowButton\">显示答案</span></TD></TR></TABLE>"
    "<span id=\"ID_1_NoChildTable_0_1_Answer\" style=\"display:none\">答一</span>"
    "<SPAN id=\"ID_2_NoChildTable_0_1_Color\">2．乙</SPAN>"
    "<span id=\"ID_2_NoChildTable_0_1_Answer\" style=\"display:none\">答<span>二</span></span>"
    "<SPAN id=\"ID_3_BTESTITEM_1_8_Color\" class=\"TestContent\">3．丙</SPAN>"
    "<SPAN id=\"ID_3_BTESTITEM_2_8_Color\" class=\"TestContent\">4．丁</SPAN>"
    "<span id=\"ID_3_NoChildTable_0_8_Answer\" style=\"display:none\">3．A；4．B</span>"
    "<SCRIPT>x()</SCRIPT></body></html>";

TEST(WorksheetTest, AnswersAtTheEndUnderTheirQuestionNumbers) {
  const std::string w = MakeWorksheet(Page, TWorksheetAnswers::End);
  EXPECT_EQ(w.find("<script"), std::string::npos);
  EXPECT_EQ(w.find("<SCRIPT"), std::string::npos);
  const size_t key = w.find("<div class=\"WorksheetAnswers\">");
  ASSERT_NE(key, std::string::npos);
  EXPECT_EQ(w.substr(key),
            "<div class=\"WorksheetAnswers\"><div class=\"TestCaption\">参考答案</div>\n"
            "<div class=\"WorksheetAnswer\"><span class=\"WorksheetNo\">第1题</span>答一</div>\n"
            "<div class=\"WorksheetAnswer\"><span class=\"WorksheetNo\">第2题</span>答<span>二</span></div>\n"
            "<div class=\"WorksheetAnswer\"><span class=\"WorksheetNo\">第3–4题</span>3．A；4．B</div>\n"
            "</div>\n</body></html>");
  // The questions stay as built, their answers still hidden in place.
  EXPECT_NE(w.find("<span id=\"ID_1_NoChildTable_0_1_Answer\" style=\"display:none\">答一</span>"), std::string::npos);
  // The style sheet that hides the tool links sits in the head.
  const size_t style = w.find("#ToolBar1, .TestToolBar { display: none; }");
  ASSERT_NE(style, std::string::npos);
  EXPECT_LT(style, w.find("</head>"));
}

TEST(WorksheetTest, HiddenAnswersGiveNoKey) {
  const std::string w = MakeWorksheet(Page, TWorksheetAnswers::Hidden);
  EXPECT_EQ(w.find("WorksheetAnswers\">"), std::string::npos);
  EXPECT_EQ(w.find("<script"), std::string::npos);
  EXPECT_NE(w.find("display: none"), std::string::npos);
}

TEST(WorksheetTest, ARealChapterPageGetsOneKeyEntryPerAnswerBlock) {
  TFixtureBank bank(
      {{"chapters/c1.txt",
        "== 1\nQ: 一题\nA: 甲\nB: 乙\nAnswer: B\nExplain: 因为乙\n\n"
        "== 2\nCase: 病例\n--\nQ: 问一\nA: 甲\nB: 乙\nAnswer: A\n--\nQ: 问二\nA: 甲\nB: 乙\nAnswer: B\n"}});
  const std::string w = MakeWorksheet(TCreateTest_Chapter().CreateTest(1), TWorksheetAnswers::End);
  const size_t key = w.find("<div class=\"WorksheetAnswers\">");
  ASSERT_NE(key, std::string::npos);
  const std::string k = w.substr(key);
  EXPECT_NE(k.find("第1题</span>"), std::string::npos);
  EXPECT_NE(k.find("因为乙"), std::string::npos);
  EXPECT_NE(k.find("第2–3题</span>"), std::string::npos);
}

TEST(ParseWorksheetAnswersTest, EndOrHidden) {
  TWorksheetAnswers a = TWorksheetAnswers::Hidden;
  EXPECT_TRUE(ParseWorksheetAnswers("end", a));
  EXPECT_EQ(a, TWorksheetAnswers::End);
  EXPECT_TRUE(ParseWorksheetAnswers("hidden", a));
  EXPECT_EQ(a, TWorksheetAnswers::Hidden);
  EXPECT_FALSE(ParseWorksheetAnswers("top", a));
}
