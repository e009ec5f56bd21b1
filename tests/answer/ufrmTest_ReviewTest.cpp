// ufrmTest_ReviewTest: the review of a saved test — the fields set back from
// the reply log, the markers as the marking coloured them, the result table
// rebuilt, questions since removed from the bank, a test without replies,
// and the window it is shown in.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "answer/clsDealTest.h"
#include "answer/ufrmTest_Review.h"
#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"

namespace {

// --- The rules ---------------------------------------------------------------

TTestUserReplyRec Reply(int AllTestID, const char* Child, int ChildID, int StyleID, const char* Answer,
                        const char* Given, double Score = 1, double UserScore = 0) {
  TTestUserReplyRec r;
  r.AllTestID = AllTestID;
  r.ChildTableName = Child;
  r.ChildTableID = ChildID;
  r.StyleID = StyleID;
  r.Answer = Answer;
  r.Reply = Given;
  r.Score = Score;
  r.UserScore = UserScore;
  return r;
}

// The fixture bank's styles: StyleID = type + 1.
ATestStyleType TypeOfStyle(int StyleID) { return static_cast<ATestStyleType>(StyleID - 1); }

TEST(TestReviewRules, EachReplyGoesBackIntoTheFieldsItWasPostedFrom) {
  const struct {
    TTestUserReplyRec In;
    const char* Name;
    const char* Shown;
  } cases[] = {
      {Reply(1, "NoChildTable", 0, 1, "B", "A"), "ID_1_NoChildTable_0_1_Reply", "A"},
      {Reply(2, "NoChildTable", 0, 4, "AC", "ACD"), "ID_2_NoChildTable_0_4_Reply", "ACD"},
      // A typed blank was posted as "+": the text shows it again.
      {Reply(3, "NoChildTable", 0, 6, "寄存器", "寄+存器"), "ID_3_NoChildTable_0_6_Reply", "寄 存器"},
      {Reply(4, "NoChildTable", 0, 5, "x", "a+b+c"), "ID_4_NoChildTable_0_5_Reply", "a b c"},
      {Reply(5, "A3TESTITEM", 7, 2, "B", "B"), "ID_5_A3TESTITEM_7_2_Reply", "B"},
      {Reply(6, "BTESTITEM", 3, 3, "E", ""), "ID_6_BTESTITEM_3_3_Reply", ""},
      {Reply(7, "NoChildTable", 0, 7, "A", "B"), "ID_7_NoChildTable_0_7_Reply", "B"},
  };
  for (const auto& c : cases) {
    const TReplyFillArr fills = ReviewFillsOf({c.In}, TypeOfStyle);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Name, c.Name);
    EXPECT_EQ(fills[0].Reply, c.Shown) << c.Name;
  }
  EXPECT_THROW(ReviewFillsOf({Reply(1, "NoChildTable", 0, 99, "A", "A")}, TypeOfStyle), std::logic_error);
}

TEST(TestReviewRules, QuestionsGoneFromTheBankKeepTheirShareOfTheResult) {
  const auto styleName = [](int id) { return "题型" + IntToStr(id); };
  // Two items of a group of style 2 (one right), a right question of style 1,
  // and a group of two items and a question no longer in the bank: three
  // questions as the result table counts them (a group once per item).
  TLoggedReplyArr logged = {
      {Reply(1, "NoChildTable", 0, 1, "B", "B", 2, 2), true}, {Reply(5, "A3TESTITEM", 1, 2, "A", "A", 1, 1), true},
      {Reply(5, "A3TESTITEM", 2, 2, "A", "B", 1, 0), true},   {Reply(8, "A3TESTITEM", 3, 0, "C", "C", 1.5, 1.5), false},
      {Reply(8, "A3TESTITEM", 4, 0, "C", "", 1.5, 0), false}, {Reply(9, "NoChildTable", 0, 0, "A", "B", 2, 0), false}};
  EXPECT_EQ(MissingQuestionCount(logged), 3);
  const TTestResultArr rows = SummariseReview(logged, styleName);
  const struct {
    const char* Style;
    int Count, Right;
    double All, User;
  } want[] = {{"题型1", 1, 1, 2, 2}, {"题型2", 2, 1, 2, 1}, {"已删除的试题", 3, 1, 5, 1.5}, {"合计", 6, 3, 9, 4.5}};
  ASSERT_EQ(rows.size(), std::size(want));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(want[i].Style);
    EXPECT_EQ(rows[i].TestStyle, want[i].Style);
    EXPECT_EQ(rows[i].TestCount, want[i].Count);
    EXPECT_EQ(rows[i].TestCount_Right, want[i].Right);
    EXPECT_DOUBLE_EQ(rows[i].AllScore, want[i].All);
    EXPECT_DOUBLE_EQ(rows[i].UserScore, want[i].User);
  }

  // With every question there, the table is the marking's own.
  logged.resize(3);
  TTestUserReplyArr plain;
  for (const auto& r : logged) plain.push_back(r.Reply);
  EXPECT_EQ(BuildResultRows(SummariseReview(logged, styleName)), BuildResultRows(SummariseReplyArr(plain, styleName)));
  EXPECT_EQ(MissingQuestionCount(logged), 0);
}

TEST(TestReviewRules, TheNoteSaysHowManyQuestionsAreMissing) {
  EXPECT_EQ(ReviewNote(0, 5), "");
  EXPECT_EQ(ReviewNote(2, 3), "这次测试有2道题已从题库中删除，下面只显示其余的3道题；成绩仍按当时的批阅计算。");
  EXPECT_EQ(ReviewNote(4, 0), "这次测试的4道题都已从题库中删除，只能查看当时的成绩。");
}

// --- A saved test on a bank --------------------------------------------------

// AllTestID 1 ATEST (answer B), 2 XTEST (AC), 3 TKTEST (寄存器), 4 an A3TEST
// group of two items (B, A), 5 PDTEST (A); every style worth 1 point.
const char* const Chapter =
    "== 1\nQ: 单选\nA: 甲\nB: 乙\nAnswer: B\n\n"
    "== 4\nQ: 多选\nA: 甲\nB: 乙\nC: 丙\nAnswer: AC\n\n"
    "== 6\nQ: 填空\nAnswer: 寄存器\n\n"
    "== 2\nCase: 病例\n--\nQ: 小题一\nA: 甲\nB: 乙\nAnswer: B\n--\nQ: 小题二\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 7\nQ: 判断\nA: 对\nB: 错\nAnswer: A\n";

class SavedTest : public ::testing::Test {
 protected:
  SavedTest() : Bank({{"chapters/c1.txt", Chapter}}) {}

  // Marks Body as the test window does and saves it; returns its HistoryID.
  int MarkAndSave(const std::string& Body) {
    TDealTest deal;
    const TTestUserReplyArr replies = deal.ParseReplies(Body);
    MarkedColours = deal.ColourReplies(replies, RightAnswerColor, WrongAnswerColor);
    MarkedResults = deal.SummariseByStyle(replies);
    MarkedPage = deal.BuildResultHTML(MarkedResults);
    TTestHistoryRec rec;
    rec.Caption = "第1章";
    rec.CptID = 1;
    rec.TestKind = tkChapter;
    rec.OldHistoryID = NoHistoryID;
    rec.ReplyStartTime = EncodeDateTime(2026, 12, 14, 9, 0, 0);
    rec.ReplyEndTime = rec.ReplyDate = EncodeDateTime(2026, 12, 14, 9, 5, 0);
    const TTestResultRec& total = MarkedResults.back();
    rec.TestNum = total.TestCount;
    rec.RightTestNum = total.TestCount_Right;
    rec.Score = total.AllScore;
    rec.UserScore = total.UserScore;
    return deal.SaveTest(rec, replies);
  }

  // The item ids of the group, as the bank numbered them.
  std::vector<int> GroupItems() {
    std::vector<int> ids;
    TLanBs_Main db;
    auto rows = db.GetDataSet("SELECT [A3TestItemID] FROM [A3TestItem] ORDER BY [ItemOrder]");
    for (rows->First(); !rows->Eof(); rows->Next()) ids.push_back(rows->Fields(0).AsInteger());
    return ids;
  }

  // Right: the single choice, the first group item, true/false; wrong: the
  // multiple choice (A only), the fill-in (typed with a blank), the second
  // group item left blank.
  std::string Body() {
    const std::vector<int> items = GroupItems();
    const std::string g1 = "ID_4_A3TESTITEM_" + IntToStr(items.at(0)) + "_2_";
    const std::string g2 = "ID_4_A3TESTITEM_" + IntToStr(items.at(1)) + "_2_";
    return "ID_1_NoChildTable_0_1_Reply=B&ID_1_NoChildTable_0_1_Answer=B&"
           "ID_2_NoChildTable_0_4_Reply=A&ID_2_NoChildTable_0_4_Answer=AC&"
           "ID_3_NoChildTable_0_6_Reply=%E5%AF%84+%E5%AD%98%E5%99%A8&"
           "ID_3_NoChildTable_0_6_Answer=%E5%AF%84%E5%AD%98%E5%99%A8&" +
           g1 + "Reply=B&" + g1 + "Answer=B&" + g2 + "Answer=A&" +
           "ID_5_NoChildTable_0_7_Reply=A&ID_5_NoChildTable_0_7_Answer=A";
  }

  static const TPageOp& OpOf(const TTestReview& Review, TPageOpKind Kind) {
    for (const TPageOp& op : Review.Ops)
      if (op.Kind == Kind) return op;
    throw std::runtime_error(std::string("no page operation ") + PageOpName(Kind));
  }

  TFixtureBank Bank;
  TReplyColourArr MarkedColours;
  TTestResultArr MarkedResults;
  std::string MarkedPage;
};

TEST_F(SavedTest, TheReviewShowsTheRepliesMarkersAndResultOfTheMarking) {
  const int id = MarkAndSave(Body());
  const TTestReview review = BuildTestReview(id);
  EXPECT_EQ(review.Caption, "第1章");
  EXPECT_EQ(review.QuestionCount, 6);
  EXPECT_EQ(review.MissingCount, 0);

  std::vector<std::string> kinds;
  for (const TPageOp& op : review.Ops) kinds.push_back(PageOpName(op.Kind));
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"FillReplies", "ColourMarkers", "ShowAllAnswers", "HideToolBars", "LockInputs"}));

  const std::vector<int> items = GroupItems();
  std::vector<std::string> fills;
  for (const TReplyFillRec& f : OpOf(review, poFillReplies).Fills) fills.push_back(f.Name + "=" + f.Reply);
  EXPECT_EQ(fills, (std::vector<std::string>{
                       "ID_1_NoChildTable_0_1_Reply=B", "ID_2_NoChildTable_0_4_Reply=A",
                       "ID_3_NoChildTable_0_6_Reply=寄 存器", "ID_4_A3TESTITEM_" + IntToStr(items[0]) + "_2_Reply=B",
                       "ID_4_A3TESTITEM_" + IntToStr(items[1]) + "_2_Reply=", "ID_5_NoChildTable_0_7_Reply=A"}));

  // Every marker as the marking coloured it, read back from the log.
  const TReplyColourArr& colours = OpOf(review, poColourMarkers).Colours;
  ASSERT_EQ(colours.size(), MarkedColours.size());
  for (size_t i = 0; i < colours.size(); ++i) {
    EXPECT_EQ(colours[i].MarkerID, MarkedColours[i].MarkerID);
    EXPECT_EQ(colours[i].Color, MarkedColours[i].Color) << colours[i].MarkerID;
  }
  EXPECT_EQ(colours[0].Color, RightAnswerColor);
  EXPECT_EQ(colours[1].Color, WrongAnswerColor);

  EXPECT_EQ(review.ResultPage, MarkedPage);
  EXPECT_EQ(review.Results.back().TestCount, 6);
  EXPECT_EQ(review.Results.back().TestCount_Right, 3);

  // The page holds every question of the test, one section per style.
  for (const char* text : {"单选", "多选", "填空", "小题二", "判断"})
    EXPECT_NE(review.Page.find(text), std::string::npos) << text;
}

TEST_F(SavedTest, QuestionsRemovedSinceAreLeftOutAndCounted) {
  const int id = MarkAndSave(Body());
  // An import or a removal took the multiple choice and the group.
  ExecOnFile(Bank.DbFileName(), "DELETE FROM AllTest WHERE AllTestID IN (2,4);");
  const TTestReview review = BuildTestReview(id);
  // Counted as the result table counts them: the group once per item.
  EXPECT_EQ(review.MissingCount, 3);
  EXPECT_EQ(review.QuestionCount, 3);
  EXPECT_EQ(review.Page.find("多选"), std::string::npos);
  EXPECT_EQ(review.Page.find("小题一"), std::string::npos);
  EXPECT_NE(review.Page.find("填空"), std::string::npos);
  EXPECT_EQ(OpOf(review, poFillReplies).Fills.size(), 3u);
  EXPECT_EQ(OpOf(review, poColourMarkers).Colours.size(), 3u);
  // The total is still the saved score.
  ASSERT_GE(review.Results.size(), 2u);
  EXPECT_EQ(review.Results[review.Results.size() - 2].TestStyle, "已删除的试题");
  EXPECT_EQ(review.Results[review.Results.size() - 2].TestCount, review.MissingCount);
  EXPECT_DOUBLE_EQ(review.Results.back().UserScore, MarkedResults.back().UserScore);
  EXPECT_EQ(review.Results.back().TestCount, MarkedResults.back().TestCount);

  ExecOnFile(Bank.DbFileName(), "DELETE FROM AllTest;");
  const TTestReview none = BuildTestReview(id);
  EXPECT_EQ(none.MissingCount, 6);
  EXPECT_EQ(none.QuestionCount, 0);
  EXPECT_EQ(none.Page.find("单选"), std::string::npos);
  EXPECT_NE(none.ResultPage.find("已删除的试题"), std::string::npos);
}

TEST_F(SavedTest, ATestWithoutRepliesSaysSoInABox) {
  ExecOnFile(Bank.DbFileName(),
             "INSERT INTO History VALUES (9,'旧测试',2,1,'2009-03-05 10:00:00','2009-03-05 10:02:06',-1,1,1,2,1,"
             "'2009-03-05');");
  try {
    BuildTestReview(9);
    FAIL() << "a test without replies has nothing to review";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), TfrmTest_Review::NoReplyLogMessage);
  }
}

TEST_F(SavedTest, TheWindowShowsBothPagesUnderTheTestsCaption) {
  const int id = MarkAndSave(Body());
  std::vector<std::string> scripts;
  SetTestWindowPresenter({[&scripts](std::shared_ptr<TfrmBaseForm>, const std::string& Script) {
                            scripts.push_back(Script);
                            return std::string("r1");
                          },
                          nullptr});
  const auto form = ShowTestReview(id);
  SetTestWindowPresenter({});
  EXPECT_EQ(scripts, (std::vector<std::string>{TestReviewViewScript}));
  EXPECT_EQ(form->Caption, "查看作答：第1章");
  EXPECT_EQ(form->WindowID, "r1");
  EXPECT_EQ(form->WindowState, wsMaximized);
  EXPECT_EQ(form->Note, "");
  EXPECT_EQ(form->PageOps.size(), 5u);
  EXPECT_NE(form->WebBrowser1.DocumentText.find("单选"), std::string::npos);
  EXPECT_NE(form->WebBrowser2.DocumentText.find("合计"), std::string::npos);
}

}  // namespace
