// Page assembly: numbering across sections and calls, styles without
// questions, pictures, the answer in the error link, item order, the page
// assemblers (chapter, filter, random exam, past test, question lists).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "support/FixtureBank.h"
#include "testbuild/PageFixture.h"
#include "testbuild/PageURL.h"
#include "testbuild/clsCreateTest_A3TEST.h"
#include "testbuild/clsCreateTest_ATEST.h"
#include "testbuild/clsCreateTest_Chapter.h"
#include "testbuild/clsCreateTest_FavTest.h"
#include "testbuild/clsCreateTest_FilterTest.h"
#include "testbuild/clsCreateTest_History.h"
#include "testbuild/clsCreateTest_JDTEST.h"
#include "testbuild/clsCreateTest_PDTEST.h"
#include "testbuild/clsCreateTest_RandTest.h"
#include "testbuild/clsCreateTest_XTEST.h"
#include "support/TestHelpers.h"

// The style IDs of the fixture bank's seven type styles. A fixture question headed "== n" takes
// style n, so Choice(7, ...) is a PDTEST question.
enum { sATEST = 1, sA3TEST = 2, sBTEST = 3, sXTEST = 4, sJDTEST = 5, sTKTEST = 6, sPDTEST = 7 };

// One question in the fixture text format with the two options 甲 and 乙, ended by a blank line;
// Answer defaults to A.
static std::string Choice(int n, const std::string& Q, const std::string& Answer = "A") {
  return "== " + std::to_string(n) + "\nQ: " + Q + "\nA: 甲\nB: 乙\nAnswer: " + Answer + "\n\n";
}

static void Exec(const std::string& SQL) {
  // Goes through the program's own database layer, and the tests below rely on the page builds
  // that follow reading the change.
  TLanBs_Main Db;
  Db.ExecSQL(SQL);
}

static size_t Count(const std::string& Text, const std::string& What) {
  size_t N = 0;
  // Counts matches that do not overlap: each search resumes after the previous match, so
  // Count("aaa", "aa") is 1.
  for (size_t P = Text.find(What); P != std::string::npos; P = Text.find(What, P + What.size())) ++N;
  return N;
}

TEST(NumberingTest, StyleWithoutQuestionsUsesNoNumberAndCallsContinue) {
  // There are two ATEST questions, one PDTEST question and no XTEST question. The XTEST call gives
  // "" and leaves StyleNo at 2 and TestNo at 3, so the PDTEST section is 二 and its question is 3.
  TFixtureBank Bank({{"chapters/c1.txt", Choice(1, "一题") + Choice(1, "二题") + Choice(7, "三题")}});
  TTestNumberRec Num;
  Num.StyleID = sATEST;
  std::string First = TCreateTest_ATEST().CreateTestByChapter(1, Num, "");
  Num.StyleID = sXTEST;
  EXPECT_EQ(TCreateTest_XTEST().CreateTestByChapter(1, Num, ""), "");
  EXPECT_EQ(Num.StyleNo, 2);
  EXPECT_EQ(Num.TestNo, 3);
  Num.StyleID = sPDTEST;
  std::string Second = TCreateTest_PDTEST().CreateTestByChapter(1, Num, "");
  // Each call's page starts with its own section header, numbered from the shared record.
  EXPECT_EQ(First.rfind(StyleHeader("一、ATEST说明"), 0), 0u);
  EXPECT_NE(First.find(">2．二题</SPAN>"), std::string::npos);
  EXPECT_EQ(Second.rfind(StyleHeader("二、PDTEST说明"), 0), 0u);
  EXPECT_NE(Second.find(">3．三题</SPAN>"), std::string::npos);
  EXPECT_EQ(Num.StyleNo, 3);
  EXPECT_EQ(Num.TestNo, 4);
}

TEST(ImagesTest, MarksBecomePicturesOnlyWhenImgIDIsSet) {
  TFixtureBank Bank({{"chapters/c1.txt", "== 1\nQ: 见[p.gif]与[p.gif]\nA: 如[q.jpg]\nB: 乙\nAnswer: A\n"},
                     {"images/p.gif", "GIF89a"},
                     {"images/q.jpg", "JPG"}});
  // The menu URL prefixes each picture path. It is cleared at once so page builds after this one
  // get none.
  SetMenuURL("/m/");
  TTestNumberRec Num{1, 1, sATEST};
  std::string With = TCreateTest_ATEST().CreateTestByChapter(1, Num, "");
  SetMenuURL("");
  EXPECT_NE(With.find("1．见<img src='/m/TestImages/p.gif'/>与<img src='/m/TestImages/p.gif'/>"), std::string::npos);
  EXPECT_NE(With.find("A．如<img src='/m/TestImages/q.jpg'/>"), std::string::npos);

  // With ImgID 0 on every row, the picture marks stay as plain text.
  Exec("UPDATE [AllTest] SET [ImgID]=0");
  Num = TTestNumberRec{1, 1, sATEST};
  std::string Without = TCreateTest_ATEST().CreateTestByChapter(1, Num, "");
  EXPECT_EQ(Without.find("<img"), std::string::npos);
  EXPECT_NE(Without.find("1．见[p.gif]与[p.gif]"), std::string::npos);
}

TEST(ErrorLinkTest, AnswerOfMoreThanFiftyBytesIsNotPutIntoTheLink) {
  std::string Fifty;
  for (int i = 0; i < 25; ++i) Fifty += "答";  // 50 GBK bytes
  // One byte more makes 51, just over the limit. So the second link gets the too-long mark
  // 文字过长...... while the first keeps its 50-byte answer.
  std::string FiftyOne = Fifty + "x";
  TFixtureBank Bank(
      {{"chapters/c1.txt", "== 5\nQ: 一\nAnswer: " + Fifty + "\n\n== 5\nQ: 二\nAnswer: " + FiftyOne + "\n"}});
  TTestNumberRec Num{1, 1, sJDTEST};
  std::string Html = TCreateTest_JDTEST().CreateTestByChapter(1, Num, "");
  EXPECT_NE(Html.find("[ReportError]AllTestID=1&Answer=" + Fifty + "\""), std::string::npos);
  EXPECT_NE(Html.find("[ReportError]AllTestID=2&Answer=文字过长......\""), std::string::npos);
  // The hidden input and the display keep the whole answer.
  EXPECT_NE(Html.find(AnswerInput(Base(2, sJDTEST), FiftyOne)), std::string::npos);
  EXPECT_NE(Html.find("正确答案:" + FiftyOne + "</TD>"), std::string::npos);
}

TEST(GroupTest, ItemsFollowItemOrderAndNamesCarryTheItem) {
  TFixtureBank Bank({{"chapters/c1.txt",
                      "== 2\nCase: 病例\n"
                      "--\nQ: 第一问\nA: 甲\nB: 乙\nAnswer: A\n"
                      "--\nQ: 第二问\nA: 甲\nB: 乙\nC: 丙\nD: 丁\nAnswer: BD\n"
                      "--\nQ: 第三问\nA: 甲\nB: 乙\nAnswer: B\n"}});
  // The CASE gives item 1 order 3, item 2 order 1 and item 3 order 2. With numbering from 5, the
  // page reads 5．第二问, 6．第三问, 7．第一问, and TestNo ends at 8.
  Exec("UPDATE [A3TestItem] SET [ItemOrder]=CASE [A3TestItemID] WHEN 1 THEN 3 WHEN 2 THEN 1 ELSE 2 END");
  TTestNumberRec Num{1, 5, sA3TEST};
  std::string Html = TCreateTest_A3TEST().CreateTestByChapter(1, Num, "");
  // The shared-stem note names the range of numbers the group took.
  EXPECT_NE(Html.find("（5-7题共用题干）"), std::string::npos);
  size_t P5 = Html.find("5．第二问"), P6 = Html.find("6．第三问"), P7 = Html.find("7．第一问");
  ASSERT_NE(P5, std::string::npos);
  ASSERT_NE(P6, std::string::npos);
  ASSERT_NE(P7, std::string::npos);
  EXPECT_LT(P5, P6);
  EXPECT_LT(P6, P7);
  EXPECT_EQ(Num.TestNo, 8);
  // "BD" gives check boxes, "B" radio buttons.
  EXPECT_NE(Html.find("type=\"checkbox\" id=\"ID_1_A3TESTITEM_2_2_Reply_A\""), std::string::npos);
  EXPECT_NE(Html.find("type=\"radio\" id=\"ID_1_A3TESTITEM_3_2_Reply_A\""), std::string::npos);
  EXPECT_NE(Html.find("Data=ID_1_NoChildTable_0_2_ShowButton,ID_1_NoChildTable_0_2_Answer"), std::string::npos);
  // The summary lists the answers in page order, not in item-ID order.
  EXPECT_NE(Html.find("正确答案:5．BD；6．B；7．A</TD>"), std::string::npos);
}

TEST(GroupTest, TwelveItemsPutTheLongMarkIntoTheLink) {
  // Style 3 is the BTEST style here: one option list shared by all items, with one select box per
  // item.
  std::string Group = "== 3\nA: 甲\nB: 乙\n";
  for (int i = 0; i < 12; ++i) Group += "--\nQ: 项" + std::to_string(i) + "\nAnswer: A\n";
  TFixtureBank Bank({{"chapters/c1.txt", Group}});
  std::string Page = TCreateTest_Chapter().CreateTest(1);
  // The combined answer 1．A；…；12．A is 73 bytes in GBK. Items 1 to 9 take 6 bytes each, items 10 to
  // 12 take 7, and the last separator is absent; that is past the 50-byte limit.
  EXPECT_NE(Page.find("&Answer=文字过长......\""), std::string::npos);
  EXPECT_NE(Page.find("正确答案:1．A；2．A；3．A；4．A；5．A；6．A；7．A；8．A；9．A；10．A；11．A；12．A</TD>"),
            std::string::npos);
  EXPECT_EQ(Count(Page, "<select name=\"ID_1_BTESTITEM_"), 12u);
}

TEST(ChapterTest, ChapterWithoutQuestionsGivesNoPage) {
  TFixtureBank Bank({{"chapters/c1.txt", Choice(1, "一题")}});
  // Chapter 2 has no questions, and chapter 1 has no favourites, so both builders abort with the
  // same no-questions message.
  EXPECT_EQ(AbortMessage([] { TCreateTest_Chapter().CreateTest(2); }), "此章节暂无试题。");
  TTestFilter Filter;
  Filter.TestRang = trFav;
  Filter.Options = toTestRang;
  EXPECT_EQ(AbortMessage([&] { TCreateTest_FilterTest().CreateTest(1, Filter); }), "此章节暂无试题。");
}

TEST(ChapterTest, FilterKeepsSectionsNumberedWithoutGaps) {
  TFixtureBank Bank({{"chapters/c1.txt", Choice(1, "单选") + Choice(4, "多选", "AB") + Choice(7, "判断")}});
  TTestFilter Filter;
  TTestStyleRec Style;
  Style.StyleID = sXTEST;
  // Only the XTEST style is chosen, so its section takes 一 and its question takes 1, with no gap
  // left by the styles skipped.
  Filter.Styles = {Style};
  Filter.Options = toStyle;
  std::string Body = PageBody(TCreateTest_FilterTest().CreateTest(1, Filter));
  EXPECT_EQ(Body.rfind(StyleHeader("一、XTEST说明"), 0), 0u);
  EXPECT_EQ(Count(Body, "class=\"TestStyleExplain\""), 1u);
  EXPECT_NE(Body.find(">1．多选</SPAN>"), std::string::npos);
}

TEST(RandomExamTest, CountsConditionsAndEmptyResult) {
  TFixtureBank Bank(
      {{"chapters/c1.txt", Choice(1, "甲题") + Choice(1, "乙题") + Choice(1, "丙题") + Choice(4, "多选", "AB")}});
  TSimulateExamRec Exam;
  // Five ATEST questions are asked for but only three exist, so all three come. A count of 0 for
  // XTEST gives no section.
  Exam.StyleNums = {{sATEST, 5}, {sXTEST, 0}};
  std::string Body = PageBody(TCreateTest_RandTest().CreateTest(Exam));
  EXPECT_EQ(Count(Body, "class=\"TestStyleExplain\""), 1u);
  EXPECT_EQ(Count(Body, "<input name=\"ID_"), 3u);  // one hidden answer each
  EXPECT_NE(Body.find(">3．"), std::string::npos);

  // Only wrongly answered questions: question 2.
  Exec("UPDATE [AllTest] SET [TestedNum]=1 WHERE [AllTestID]=2");
  Exam.TestRang = trWrong;
  Exam.Options = toTestRang;
  Body = PageBody(TCreateTest_RandTest().CreateTest(Exam));
  EXPECT_EQ(Count(Body, "<input name=\"ID_"), 1u);
  // The one question kept is numbered 1 on its page, though it is second in the bank.
  EXPECT_NE(Body.find("1．乙题"), std::string::npos);

  // No question is starred, so the starred range leaves nothing and the builder aborts with its
  // message.
  Exam.TestRang = trStar;
  EXPECT_EQ(AbortMessage([&] { TCreateTest_RandTest().CreateTest(Exam); }),
            "没有试题可以显示，请重新设置模拟考试的条件。");
}

TEST(RandomExamTest, DrawTakesDistinctIdsEveryOrderEquallyLikely) {
  // A fixed seed makes every run draw the same.
  std::mt19937_64 Rng(20261213);
  const std::vector<int> Four{10, 20, 30, 40};
  struct Case {
    int Count;
    size_t Size;
  } Cases[] = {{2, 2}, {0, 0}, {4, 4}, {9, 4}, {-1, 4}};
  // A count above the list size or below zero gives the whole list, and 0 gives none. Each draw
  // must hold distinct IDs taken from the four.
  for (const Case& c : Cases) {
    std::vector<int> Drawn = DrawAtRandom(Four, c.Count, Rng);
    EXPECT_EQ(Drawn.size(), c.Size) << c.Count;
    std::vector<int> Sorted = Drawn;
    std::sort(Sorted.begin(), Sorted.end());
    EXPECT_TRUE(std::adjacent_find(Sorted.begin(), Sorted.end()) == Sorted.end()) << c.Count;
    EXPECT_TRUE(std::includes(Four.begin(), Four.end(), Sorted.begin(), Sorted.end())) << c.Count;
  }
  EXPECT_TRUE(DrawAtRandom({}, 3, Rng).empty());

  // 12 ordered pairs out of four, 1000 draws expected of each.
  std::map<std::pair<int, int>, int> Seen;
  // Each of the 12 ordered pairs is expected 1000 times, with a standard deviation near 30
  // (sqrt(12000 · 1/12 · 11/12) ≈ 30.3). So 850 to 1150 allows about five deviations either way.
  for (int i = 0; i < 12000; ++i) {
    std::vector<int> D = DrawAtRandom(Four, 2, Rng);
    ++Seen[{D[0], D[1]}];
  }
  EXPECT_EQ(Seen.size(), 12u);
  for (const auto& [Pair, N] : Seen) {
    EXPECT_GT(N, 850);
    EXPECT_LT(N, 1150);
  }
}

// The drawn questions appear in the order drawn, and a group counts once.
TEST(RandomExamTest, PagesFollowTheDrawAndCountGroupsOnce) {
  // The bank has three single questions and two case groups. Asking for 3 ATEST and 1 A3TEST must
  // put exactly one case on each page, since a group counts once whatever its number of items.
  TFixtureBank Bank({{"chapters/c1.txt", Choice(1, "甲题") + Choice(1, "乙题") + Choice(1, "丙题") +
                                             "== 2\nCase: 病例一\n--\nQ: 问一\nA: 甲\nB: 乙\nAnswer: A\n--\n"
                                             "Q: 问二\nA: 甲\nB: 乙\nAnswer: B\n\n"
                                             "== 2\nCase: 病例二\n--\nQ: 问三\nA: 甲\nB: 乙\nAnswer: A\n\n"}});
  TSimulateExamRec Exam;
  Exam.StyleNums = {{sATEST, 3}, {sA3TEST, 1}};
  std::set<std::string> Orders;
  // A fixed order would show one order only. A uniform draw repeats one of the six orders in all
  // 30 pages only with chance (1/6)^29.
  for (int i = 0; i < 30; ++i) {
    std::string Body = PageBody(TCreateTest_RandTest().CreateTest(Exam));
    size_t A = Body.find("甲题"), B = Body.find("乙题"), C = Body.find("丙题");
    ASSERT_TRUE(A != std::string::npos && B != std::string::npos && C != std::string::npos);
    // Maps the positions of the three questions to the order in which they appeared.
    Orders.insert(A < B ? (B < C ? "abc" : A < C ? "acb" : "cab") : (A < C ? "bac" : B < C ? "bca" : "cba"));
    EXPECT_EQ(Count(Body, "病例"), 1u);
  }
  EXPECT_GT(Orders.size(), 1u);  // not the bank's order every time

  // A question whose row is missing cannot be drawn; the others still are.
  Exec("DELETE FROM [ATEST] WHERE [ATestID]=(SELECT [TableID] FROM [AllTest] WHERE [AllTestID]=1)");
  // With question 1's ATEST row gone, three are asked for and two come.
  Exam.StyleNums = {{sATEST, 3}};
  std::string Body = PageBody(TCreateTest_RandTest().CreateTest(Exam));
  EXPECT_EQ(Count(Body, "<input name=\"ID_"), 2u);
  EXPECT_EQ(Body.find("甲题"), std::string::npos);
}

TEST(HistoryTest, PastExamShowsItsQuestionsByStyleInBankOrder) {
  TFixtureBank Bank({{"chapters/c1.txt", Choice(4, "多一", "AB") + Choice(1, "单一") + Choice(1, "单二") +
                                             "== 2\nCase: 病例\n--\nQ: 问一\nA: 甲\nB: 乙\nAnswer: A\n"
                                             "--\nQ: 问二\nA: 甲\nB: 乙\nAnswer: B\n\n" +
                                             Choice(1, "单三")}});
  // A past simulated exam (kind 2) of questions 3, 1, the group 4 (two
  // replies) and 2; question 5 was not in it.
  Exec(
      "INSERT INTO [History] VALUES (1,'模拟考试',4,0,'2024-01-01 10:00:00','2024-01-01 10:10:00',-1,-1,2,4,0,'2024-01-01')");
  Exec("INSERT INTO [ReplyLog] VALUES (1,1,3,'NoChildTable',0,'A','',1,0,'FALSE')");
  Exec("INSERT INTO [ReplyLog] VALUES (2,1,1,'NoChildTable',0,'AB','',1,0,'FALSE')");
  Exec("INSERT INTO [ReplyLog] VALUES (3,1,4,'A3TESTITEM',1,'A','',1,0,'FALSE')");
  Exec("INSERT INTO [ReplyLog] VALUES (4,1,4,'A3TESTITEM',2,'B','',1,0,'FALSE')");
  Exec("INSERT INTO [ReplyLog] VALUES (5,1,2,'NoChildTable',0,'A','',1,0,'FALSE')");
  // Questions 3, 1, 4 and 2 have replies. The page sorts them into sections by style ID, in bank
  // order within each: ATEST 单一 and 单二 as 1 and 2, the group as 3-4, and XTEST 多一 as 5.
  std::string Page = TCreateTest_History().CreateTest(1);
  std::string Body = PageBody(Page);
  EXPECT_NE(Page.find("<title>模拟考试</title>"), std::string::npos);
  size_t S1 = Body.find("一、ATEST说明"), Q1 = Body.find("1．单一"), Q2 = Body.find("2．单二"),
         S2 = Body.find("二、A3TEST说明"), G = Body.find("（3-4题共用题干）"), S3 = Body.find("三、XTEST说明"),
         Q5 = Body.find("5．多一");
  for (size_t P : {S1, Q1, Q2, S2, G, S3, Q5}) ASSERT_NE(P, std::string::npos);
  EXPECT_TRUE(S1 < Q1 && Q1 < Q2 && Q2 < S2 && S2 < G && G < S3 && S3 < Q5);
  // Question 5 has no reply, so it is left out.
  EXPECT_EQ(Body.find("单三"), std::string::npos);
  EXPECT_EQ(Count(Body, "（3-4题共用题干）"), 1u);  // the group once, though listed twice
}

TEST(HistoryTest, PastChapterPracticeShowsTheChapterAsItIsNow) {
  TFixtureBank Bank({{"chapters/c1.txt", Choice(1, "单一") + Choice(1, "单二")}});
  Exec(
      "INSERT INTO [History] VALUES (1,'第1章',1,0,'2024-01-01 10:00:00','2024-01-01 10:10:00',-1,1,1,1,0,'2024-01-01')");
  Exec("INSERT INTO [ReplyLog] VALUES (1,1,1,'NoChildTable',0,'A','',1,0,'FALSE')");
  // Only question 1 has a reply, yet both chapter questions show, so the page is built from the
  // chapter as it stands.
  const std::string Page = TCreateTest_History().CreateTest(1);
  std::string Body = PageBody(Page);
  EXPECT_NE(Body.find("1．单一"), std::string::npos);
  EXPECT_NE(Body.find("2．单二"), std::string::npos);
  // Headed as what it was, not as an exam.
  EXPECT_NE(Page.find("<title>第1章</title>"), std::string::npos);
  EXPECT_EQ(Page.find("模拟考试"), std::string::npos);
}

TEST(ListTestTest, StylesInTextOrderSoTenComesBeforeTwo) {
  TFavTestArr Rows(3);
  Rows[0].AllTestID = 5, Rows[0].StyleID = 2;
  Rows[1].AllTestID = 9, Rows[1].StyleID = 10;
  Rows[2].AllTestID = 1, Rows[2].StyleID = 2;
  // Styles sort by their ID as text, so 10 comes before 2. The IDs within a style keep row order
  // and are joined by commas.
  TStyleID_AllTestIDsArr Groups = GroupByStyle(Rows);
  ASSERT_EQ(Groups.size(), 2u);
  EXPECT_EQ(Groups[0].StyleID, 10);
  EXPECT_EQ(Groups[0].AllTestIDs, "9");
  EXPECT_EQ(Groups[1].StyleID, 2);
  EXPECT_EQ(Groups[1].AllTestIDs, "5,1");
}

TEST(ListTestTest, FavouritesPageHasStyleTenFirstAndBankOrderWithinAStyle) {
  std::string Ini = TFixtureBank::DefaultIni({"chapters/c1.txt"});
  // Style 10 is declared as an ATEST-type style with its own explanation, which becomes its
  // section header.
  Ini += "\n[Style 10]\nName = 十型题\nType = ATEST\nScore = 1\nExplain = 第十种说明\n";
  TFixtureBank Bank({{"bank.ini", Ini},
                     {"chapters/c1.txt", Choice(1, "占位") + Choice(10, "十型") +
                                             "== 2\nCase: 病例\n--\nQ: 问\nA: 甲\nB: 乙\nAnswer: A\n\n"}});
  // Style 2 here is the case style; question 1 is style 1, 2 style 10, 3 style 2.
  TFavTestArr Rows(3);
  Rows[0].AllTestID = 3, Rows[0].StyleID = 2;
  Rows[1].AllTestID = 2, Rows[1].StyleID = 10;
  Rows[2].AllTestID = 1, Rows[2].StyleID = 1;
  // The rows come in reverse, yet the sections follow style ID as text (1, 10, 2) and the numbers
  // run in bank order; the one-item group is headed 3-3.
  std::string Body = PageBody(TCreateTest_StarTest().CreateTest(Rows));
  size_t S1 = Body.find("一、ATEST说明"), S10 = Body.find("二、第十种说明"), S2 = Body.find("三、A3TEST说明");
  for (size_t P : {S1, S10, S2}) ASSERT_NE(P, std::string::npos);
  EXPECT_TRUE(S1 < S10 && S10 < S2);
  EXPECT_NE(Body.find("1．占位"), std::string::npos);
  EXPECT_NE(Body.find("2．十型"), std::string::npos);
  EXPECT_NE(Body.find("（3-3题共用题干）"), std::string::npos);
}
