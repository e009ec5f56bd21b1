// TestWindowTest: the test window's rules (clock caption, font steps, command
// addresses), its decisions on a small bank (marking, saving, favourites,
// stars, filter), the modal and docked showing, and the star dialog.
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FixtureBank.h"
#include "answer/clsWrongBook.h"
#include "answer/ufrmTest.h"
#include "answer/ufrmTest_Review.h"
#include "answer/ufrmTest_Result.h"
#include "answer/ufrmTestStar.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "support/TestHelpers.h"

namespace {

// The first column of the first row of SQL on the bank Globe points at.
std::string DbValue(const std::string& SQL) {
  TLanBs_Main db;
  auto rows = db.GetDataSet(SQL);
  rows->First();
  return rows->Eof() ? std::string() : rows->Fields(0).AsString();
}

// Collects the information boxes of the code under test.
class InfoBoxes {
 public:
  InfoBoxes() {
    SetInfoSink([this](const std::string& Msg) { Shown.push_back(Msg); });
  }
  ~InfoBoxes() { SetInfoSink(nullptr); }
  std::vector<std::string> Shown;
};

// Records the windows shown, giving each an id.
class FakePresenter {
 public:
  FakePresenter() {
    SetTestWindowPresenter({[this](std::shared_ptr<TfrmBaseForm> Form, const std::string& Script) {
                              Shown.push_back({Form, Script});
                              return "w" + std::to_string(Shown.size());
                            },
                            [this](std::shared_ptr<TfrmTest> Form) {
                              ++Docks;
                              return Form->WindowID.empty() ? std::string("dock1") : Form->WindowID;
                            }});
  }
  ~FakePresenter() { SetTestWindowPresenter({}); }
  std::vector<std::pair<std::shared_ptr<TfrmBaseForm>, std::string>> Shown;
  int Docks = 0;
};

// One question of each kind a learner types or ticks: AllTestID 1 ATEST
// (answer B), 2 XTEST (AC), 3 TKTEST (寄存器), in chapter 1; chapter 2 holds
// one more ATEST question.
TFixtureBank SmallBank() {
  return TFixtureBank({{"chapters/c1.txt",
                        "== 1\nQ: 单选\nA: 甲\nB: 乙\nAnswer: B\n\n"
                        "== 4\nQ: 多选\nA: 甲\nB: 乙\nC: 丙\nAnswer: AC\n\n"
                        "== 6\nQ: 填空\nAnswer: 寄存器\n"},
                       {"chapters/c2.txt", "== 1\nQ: 另一章\nA: 甲\nB: 乙\nAnswer: A\n"}});
}

// The urlencoded body the browser posts for the small bank's page.
std::string PostedBody(const std::string& Single, const std::vector<std::string>& Multi, const std::string& Fill) {
  std::string body;
  if (!Single.empty()) body += "ID_1_NoChildTable_0_1_Reply=" + Single + "&";
  body += "ID_1_NoChildTable_0_1_Answer=B&";
  for (const auto& m : Multi) body += "ID_2_NoChildTable_0_4_Reply=" + m + "&";
  body += "ID_2_NoChildTable_0_4_Answer=AC&";
  body += "ID_3_NoChildTable_0_6_Reply=" + Fill + "&";
  body += "ID_3_NoChildTable_0_6_Answer=%E5%AF%84%E5%AD%98%E5%99%A8";
  return body;
}

// AllTestID 1 a 简答题 (style 5, reference 暂存数据), 2 a fill-in (style 6,
// 寄存器), 3 a single answer (style 1, B).
TFixtureBank JudgeBank() {
  return TFixtureBank({{"chapters/c1.txt",
                        "== 5\nQ: 简述寄存器的作用\nAnswer: 暂存数据\n\n"
                        "== 6\nQ: 填空\nAnswer: 寄存器\n\n"
                        "== 1\nQ: 单选\nA: 甲\nB: 乙\nAnswer: B\n"}});
}

// A value as the browser posts it: a space as "+", the rest but letters and
// digits escaped.
std::string Posted(const std::string& Text) {
  std::string out;
  for (unsigned char c : Text) {
    if (c == ' ') out += '+';
    else if (std::isalnum(c))
      out += static_cast<char>(c);
    else
      out += Format("%%%02X", static_cast<int>(c));
  }
  return out;
}

std::string JudgeBody(const std::string& ShortAnswer, const std::string& FillIn = "寄存器") {
  return "ID_1_NoChildTable_0_5_Reply=" + Posted(ShortAnswer) + "&ID_1_NoChildTable_0_5_Answer=" + Posted("暂存数据") +
         "&ID_2_NoChildTable_0_6_Reply=" + Posted(FillIn) + "&ID_2_NoChildTable_0_6_Answer=" + Posted("寄存器") +
         "&ID_3_NoChildTable_0_1_Reply=B&ID_3_NoChildTable_0_1_Answer=B";
}

// What the bank holds of the 简答题 after test HistoryID: its log row's score
// and mark, the test's right count and points, the question's mark, and its
// notebook row ("-" without one) as wrong count/right streak/box.
std::string JudgedRows(int HistoryID) {
  const std::string log = DbValue(
      Format("SELECT printf('%%g',[UserScore])||' '||[IsRight] FROM [ReplyLog] WHERE [HistoryID]=%d AND [AllTestID]=1",
             HistoryID));
  const std::string history = DbValue(
      Format("SELECT [RightTestNum]||' '||printf('%%g',[UserScore]) FROM [History] WHERE [HistoryID]=%d", HistoryID));
  const std::string mark = DbValue("SELECT [IsRight] FROM [AllTest] WHERE [AllTestID]=1");
  std::string book = DbValue("SELECT [WrongNum]||'/'||[RightStreak]||'/'||[Box] FROM [WrongBook] WHERE [AllTestID]=1");
  return log + " | " + history + " | " + mark + " | " + (book.empty() ? "-" : book);
}

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------

TEST(TestWindowRules, ElapsedCaption) {
  const struct {
    TDateTime Elapsed;
    const char* Caption;
  } cases[] = {
      {0, "试题测试　答题耗时：00小时00分00秒"},
      {EncodeTime(0, 2, 6), "试题测试　答题耗时：00小时02分06秒"},
      {EncodeTime(13, 5, 59), "试题测试　答题耗时：13小时05分59秒"},
      {1 + EncodeTime(1, 0, 1), "试题测试　答题耗时：01小时00分01秒"},  // whole days dropped
      {-EncodeTime(0, 0, 5), "试题测试　答题耗时：00小时00分00秒"},     // clock set back
  };
  for (const auto& c : cases) EXPECT_EQ(TestTimeCaption(c.Elapsed), c.Caption) << c.Elapsed;
  EXPECT_EQ(TestTimeCaption(EncodeTime(0, 2, 6), "错题重做"), "错题重做　答题耗时：00小时02分06秒");
}

// What each kind of test is called in its page and its window, and what
// leaving it asks. A re-show (OldHistoryID > 0) is called by its own caption.
TEST(TestWindowRules, TitleOfEveryKindOfTest) {
  const char* const Exam = "退出此次考试吗？";
  const char* const Practice = "退出此次练习吗？";
  const struct {
    TTestKind Kind;
    const char* Caption;
    int OldHistoryID;
    const char* Heading;
    const char* Window;
    const char* Question;
  } cases[] = {
      {tkSimulateExam, "模拟考试", NoHistoryID, "模拟考试", "试题测试", Exam},
      {tkChapter, "第1章", NoHistoryID, "第1章", "试题测试", Practice},
      {tkFav, "精华试题", NoHistoryID, "模拟考试", "试题测试", Exam},
      {tkStar, "星级试题", NoHistoryID, "模拟考试", "试题测试", Exam},
      {tkFind, "试题查找", NoHistoryID, "模拟考试", "试题测试", Exam},
      {tkWrongBook, "错题重做", NoHistoryID, "错题重做", "错题重做", Practice},
      {tkWrongBook, "今日复习", NoHistoryID, "今日复习", "今日复习", Practice},
      {tkStudyPlan, "今日计划", NoHistoryID, "今日计划", "今日计划", Practice},
      {tkStudyPlan, "掌握练习：第1章·单选题", NoHistoryID, "掌握练习：第1章·单选题", "掌握练习：第1章·单选题",
       Practice},
      // Past tests shown again: by their caption as stored, asked as they were.
      {tkSimulateExam, "模拟考试", 7, "模拟考试", "模拟考试", Exam},
      {tkChapter, "第1章", 7, "第1章", "第1章", Practice},
      {tkFav, "精华试题", 7, "精华试题", "精华试题", Exam},
      {tkWrongBook, "今日复习", 7, "今日复习", "今日复习", Practice},
      {tkStudyPlan, "今日计划", 7, "今日计划", "今日计划", Practice},
      {static_cast<TTestKind>(9), "新的一种", 7, "新的一种", "新的一种", Exam},  // a newer program's kind
      {tkSimulateExam, "", 7, "模拟考试", "模拟考试", Exam},                     // a row without a caption
  };
  for (const auto& c : cases) {
    TTestHistoryRec rec;
    rec.TestKind = c.Kind;
    rec.Caption = c.Caption;
    rec.OldHistoryID = c.OldHistoryID;
    const TTestTitle title = TestTitleOf(rec);
    EXPECT_EQ(title.Heading, c.Heading) << c.Caption << " " << c.OldHistoryID;
    EXPECT_EQ(title.Window, c.Window) << c.Caption << " " << c.OldHistoryID;
    EXPECT_STREQ(title.CloseQuestion, c.Question) << c.Caption << " " << c.OldHistoryID;
  }
}

TEST(TestWindowRules, RepliesUnsaved) {
  const struct {
    const char* Replies;
    const char* Saved;
    bool Unsaved;
  } cases[] = {
      {"", "", false},        // untouched
      {"", "[a]", false},     // cleared since: nothing left to lose
      {"[a]", "", true},      // answered, never saved
      {"[a]", "[a]", false},  // just saved
      {"[a,b]", "[a]", true}  // changed after saving
  };
  for (const auto& c : cases) EXPECT_EQ(RepliesUnsaved(c.Replies, c.Saved), c.Unsaved) << c.Replies << "|" << c.Saved;
}

TEST(TestWindowRules, FontSizeSteps) {
  const struct {
    const char* Size;
    char Direction;
    const char* Scaled;
  } cases[] = {
      {"16px", '+', "20px"},
      {"20px", '+', "25px"},
      {"25px", '+', "31px"},
      {"31px", '+', "39px"},
      {"39px", '+', "49px"},
      {"16px", '-', "13px"},
      {"13px", '-', "10px"},
      {"10px", '-', "8px"},
      {"10px", '+', "12px"},  // 12.5 goes to the even 12
      {"14px", '+', "18px"},  // 17.5 goes to the even 18
      {"", '+', ""},          // a rule without a font size
      {"1.35em", '+', "1.35em"},
      {"small", '-', "small"},
      {"12.5px", '+', "12.5px"},
      {"px", '+', "px"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleFontSize(c.Size, c.Direction), c.Scaled) << c.Size << c.Direction;
}

TEST(TestWindowRules, CommandOfAddress) {
  const struct {
    const char* URL;
    const char* Normalised;
    TTestCommand Command;
  } cases[] = {
      {"http://Test.html[ShowHideAnswer]Data=ID_1_NoChildTable_0_1_ShowButton,ID_1_NoChildTable_0_1_Answer",
       "http://test.html[showhideanswer]data=id_1_nochildtable_0_1_showbutton,id_1_nochildtable_0_1_answer",
       tcShowHideAnswer},
      {"http://Test.html[FavTest]AllTestID=12/", "http://test.html[favtest]alltestid=12", tcFavTest},
      {"http://Test.html[StartTest]AllTestID=3\\", "http://test.html[starttest]alltestid=3", tcStarTest},
      {"http://Test.html[ReportError]AllTestID=3&Answer=寄存器",
       "http://test.html[reporterror]alltestid=3&answer=寄存器", tcReportError},
      {"http://Test.html[Other]x", "http://test.html[other]x", tcUnknown},
      {"http://example.invalid/Page", "http://example.invalid/page", tcNone},
  };
  for (const auto& c : cases) {
    const std::string url = NormaliseTestURL(c.URL);
    EXPECT_EQ(url, c.Normalised);
    EXPECT_EQ(FindTestCommand(url), c.Command) << c.URL;
  }
}

TEST(TestWindowRules, MarksOfTheToolBarLinks) {
  const struct {
    bool IsFav;
    int Star;
    const char* Fav;
    const char* FavTitle;
    const char* StarCaption;
    const char* StarTitle;
  } cases[] = {
      {false, 0, "收藏本题", "", "星级评定", ""},
      {true, 0, "已收藏", "本题已在精华试题中", "星级评定", ""},
      {false, 3, "收藏本题", "", "★3星级", "本题已设定为3星级试题（★★★），点击可重新评定"},
      {true, 5, "已收藏", "本题已在精华试题中", "★5星级", "本题已设定为5星级试题（★★★★★），点击可重新评定"},
  };
  for (const auto& c : cases) {
    const TQuestionMarkState s = QuestionMarkState(7, c.IsFav, c.Star);
    EXPECT_EQ(s.AllTestID, 7);
    ASSERT_EQ(s.Links.size(), 2u);
    EXPECT_EQ(s.Links[0].Command, "[favtest]");
    EXPECT_EQ(s.Links[0].Caption, c.Fav) << c.IsFav;
    EXPECT_EQ(s.Links[0].Title, c.FavTitle);
    EXPECT_EQ(s.Links[0].Marked, c.IsFav);
    EXPECT_EQ(s.Links[1].Command, "[starttest]");
    EXPECT_EQ(s.Links[1].Caption, c.StarCaption) << c.Star;
    EXPECT_EQ(s.Links[1].Title, c.StarTitle);
    EXPECT_EQ(s.Links[1].Marked, c.Star > 0);
  }
}

TEST(TestWindowRules, StarLevelAsStars) {
  const struct {
    int Level;
    const char* Text;
  } cases[] = {{-1, ""}, {0, ""}, {1, "★"}, {3, "★★★"}, {5, "★★★★★"}, {6, "★6"}, {255, "★255"}};
  for (const auto& c : cases) EXPECT_EQ(StarLevelText(c.Level), c.Text) << c.Level;
}

// ---------------------------------------------------------------------------
// The window's decisions
// ---------------------------------------------------------------------------

TEST(TestWindow, FontStepsStopAtTheirLimits) {
  TfrmTest form;
  TArrString sizes{"16px", ""};
  for (const char* expected : {"20px", "25px", "31px", "39px", "49px"}) {
    sizes = form.ChangeFontSize('+', sizes);
    EXPECT_EQ(sizes[0], expected);
    EXPECT_EQ(sizes[1], "");
  }
  EXPECT_EQ(AbortMessage([&] { form.ChangeFontSize('+', sizes); }), "不能将字体设置得过大。");
  EXPECT_EQ(form.FontStep, 5);

  for (int i = 0; i < 8; ++i) sizes = form.ChangeFontSize('-', sizes);
  EXPECT_EQ(form.FontStep, -3);
  EXPECT_EQ(AbortMessage([&] { form.ChangeFontSize('-', sizes); }), "不能将字体设置得过小。");
  EXPECT_EQ(form.FontStep, -3);
}

TEST(TestWindow, ShowAllAnswersButtonFlipsItsCaption) {
  InfoBoxes boxes;
  TfrmTest form;
  TPageOps ops = form.btnShowAllAnswerClick();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].Kind, poShowAllAnswers);
  EXPECT_EQ(ops[0].Text, "隐藏答案");
  EXPECT_EQ(form.btnShowAllAnswerCaption, "隐藏全部答案");

  ops = form.btnShowAllAnswerClick();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].Kind, poHideAllAnswers);
  EXPECT_EQ(ops[0].Text, "显示答案");
  EXPECT_EQ(form.btnShowAllAnswerCaption, "显示全部答案");

  form.btnShowAllAnswerCaption = "别的";
  EXPECT_TRUE(form.btnShowAllAnswerClick().empty());
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{"错误：暂无此功能"});
}

TEST(TestWindow, PrintingEndsWithAnswersHiddenAndToolBarsShown) {
  TfrmTest form;
  const TPageOps ops = form.btnPrintClick();
  std::vector<TPageOpKind> kinds;
  for (const auto& op : ops) kinds.push_back(op.Kind);
  EXPECT_EQ(kinds,
            (std::vector<TPageOpKind>{poShowAllAnswers, poHideToolBars, poPrint, poHideAllAnswers, poShowToolBars}));
  EXPECT_EQ(ops[2].FailMessage, "您的电脑没有安装打印机，不能进行打印！");
  EXPECT_EQ(form.btnShowAllAnswerCaption, "显示全部答案");
}

TEST(TestWindow, MarkingShowsAllAnswersBeforeSubmitting) {
  TfrmTest form;
  const TPageOps ops = form.btnOKClick();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].Kind, poShowAllAnswers);
  EXPECT_EQ(ops[1].Kind, poSubmitForm);
  EXPECT_EQ(ops[1].FormName, "form1");
}

TEST(TestWindow, ReTestClearsEverythingAndRestartsTheClock) {
  TfrmTest form;
  form.tmrTestTimeEnabled = false;
  form.CurrentTest.ReplyStartTime = Now() - 1;
  const TPageOps ops = form.ResetAnswers();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].Kind, poResetAnswers);
  EXPECT_EQ(ops[1].Kind, poDropPanels);
  EXPECT_EQ(ops[0].Color, "#000000");
  EXPECT_EQ(ops[0].SelectValue, "");
  EXPECT_EQ(ops[0].Text, "显示答案");
  EXPECT_TRUE(form.tmrTestTimeEnabled);
  EXPECT_GT(form.CurrentTest.ReplyStartTime, Now() - 1.0 / 24);

  form.tmrTestTimeTimer(form.CurrentTest.ReplyStartTime + EncodeTime(0, 1, 2));
  EXPECT_EQ(form.Caption, "试题测试　答题耗时：00小时01分02秒");
  // A stopped clock keeps its caption.
  form.tmrTestTimeEnabled = false;
  form.tmrTestTimeTimer(form.CurrentTest.ReplyStartTime + EncodeTime(0, 5, 0));
  EXPECT_EQ(form.Caption, "试题测试　答题耗时：00小时01分02秒");
}

TEST(TestWindow, LinksOfThePage) {
  InfoBoxes boxes;
  TFixtureBank bank = SmallBank();
  TfrmTest form;

  TTestNavigation nav = form.WebBrowser1BeforeNavigate2(
      "http://Test.html[ShowHideAnswer]Data=ID_1_NoChildTable_0_1_ShowButton,ID_1_NoChildTable_0_1_Answer", "");
  EXPECT_TRUE(nav.Cancel);
  ASSERT_EQ(nav.Ops.size(), 1u);
  EXPECT_EQ(nav.Ops[0].Kind, poToggleAnswer);
  EXPECT_EQ(nav.Ops[0].ButtonID, "id_1_nochildtable_0_1_showbutton");
  EXPECT_EQ(nav.Ops[0].AnswerID, "id_1_nochildtable_0_1_answer");
  EXPECT_EQ(nav.Ops[0].Text, "显示答案");
  EXPECT_EQ(nav.Ops[0].ShownText, "隐藏答案");

  // An address without the ids does nothing.
  nav = form.WebBrowser1BeforeNavigate2("http://Test.html[ShowHideAnswer]Data=", "");
  EXPECT_TRUE(nav.Cancel);
  EXPECT_TRUE(nav.Ops.empty());

  // A favourite is confirmed by a passing notice, not a box, and its link
  // shows the mark at once.
  nav = form.WebBrowser1BeforeNavigate2("http://Test.html[FavTest]AllTestID=2", "");
  EXPECT_TRUE(nav.Cancel);
  EXPECT_TRUE(boxes.Shown.empty());
  EXPECT_EQ(nav.Notice, "已成功收藏本题。");
  EXPECT_EQ(DbValue("SELECT [IsFav] FROM [AllTest] WHERE [AllTestID]=2"), "TRUE");
  ASSERT_EQ(nav.Ops.size(), 1u);
  EXPECT_EQ(nav.Ops[0].Kind, poShowMarks);
  ASSERT_EQ(nav.Ops[0].Marks.size(), 1u);
  EXPECT_EQ(nav.Ops[0].Marks[0].AllTestID, 2);
  EXPECT_EQ(nav.Ops[0].Marks[0].Links[0].Caption, "已收藏");
  EXPECT_EQ(nav.Ops[0].Marks[0].Links[1].Caption, "星级评定");

  nav = form.WebBrowser1BeforeNavigate2("http://Test.html[StartTest]AllTestID=3", "");
  EXPECT_EQ(nav.Command, tcStarTest);
  EXPECT_EQ(nav.AllTestID, 3);
  EXPECT_EQ(nav.StarLevel, 0);
  EXPECT_TRUE(nav.Notice.empty());
  const TfrmTest::TMarkSet set = TfrmTest::SetQuestionStar(3, 4);
  EXPECT_TRUE(boxes.Shown.empty());
  EXPECT_EQ(set.Notice, "已将本题设定为4星级试题。");
  ASSERT_EQ(set.Ops.size(), 1u);
  ASSERT_EQ(set.Ops[0].Marks.size(), 1u);
  EXPECT_EQ(set.Ops[0].Marks[0].Links[0].Caption, "收藏本题");
  EXPECT_EQ(set.Ops[0].Marks[0].Links[1].Caption, "★4星级");
  nav = form.WebBrowser1BeforeNavigate2("http://Test.html[StartTest]AllTestID=3", "");
  EXPECT_EQ(nav.StarLevel, 4);
  // A star on a favourite keeps the favourite's link as it is.
  EXPECT_EQ(TfrmTest::SetQuestionStar(2, 1).Ops[0].Marks[0].Links[0].Caption, "已收藏");

  // A page just loaded learns the marks of its questions; unmarked ones and
  // ids of no question are left as the page shows them.
  const TPageOps loaded = TfrmTest::ShowQuestionMarks({1, 2, 3, 99});
  ASSERT_EQ(loaded.size(), 1u);
  ASSERT_EQ(loaded[0].Marks.size(), 2u);
  EXPECT_EQ(loaded[0].Marks[0].AllTestID, 2);
  EXPECT_EQ(loaded[0].Marks[1].AllTestID, 3);
  EXPECT_TRUE(TfrmTest::ShowQuestionMarks({1, 99}).empty());
  EXPECT_TRUE(TfrmTest::ShowQuestionMarks({}).empty());

  nav = form.WebBrowser1BeforeNavigate2("http://Test.html[ReportError]AllTestID=2&Answer=ac", "");
  EXPECT_EQ(nav.Command, tcReportError);
  EXPECT_EQ(nav.AllTestID, 2);
  EXPECT_EQ(nav.Answer, "AC");
  nav = form.WebBrowser1BeforeNavigate2("http://Test.html[ReportError]AllTestID=3&Answer=寄存器", "");
  EXPECT_EQ(nav.Answer, "寄存器");

  nav = form.WebBrowser1BeforeNavigate2("http://Test.html[Print]", "");
  EXPECT_TRUE(nav.Cancel);
  EXPECT_EQ(nav.Message, "Url=http://test.html[print]，没有相应的操作");

  nav = form.WebBrowser1BeforeNavigate2("about:blank", "");
  EXPECT_FALSE(nav.Cancel);
  EXPECT_EQ(nav.Command, tcNone);
}

TEST(TestWindow, SubmissionIsMarkedAndSavedOncePerMarking) {
  TFixtureBank bank = SmallBank();
  TfrmTest form;
  form.CurrentTest = ChapterTestRec(1);
  form.CurrentTest.ReplyStartTime = Now() - EncodeTime(0, 3, 0);
  EXPECT_EQ(form.CurrentTest.Caption, "第1章");

  // 乙 right; 甲丙 right; the fill-in typed "寄存" wrong.
  const TTestNavigation nav = form.WebBrowser1BeforeNavigate2("", PostedBody("B", {"A", "C"}, "%E5%AF%84%E5%AD%98"));
  EXPECT_TRUE(nav.Marked);
  EXPECT_TRUE(nav.Cancel);
  EXPECT_FALSE(form.tmrTestTimeEnabled);
  ASSERT_EQ(nav.Ops.size(), 1u);
  ASSERT_EQ(nav.Ops[0].Kind, poColourMarkers);
  std::vector<std::string> colours;
  for (const auto& c : nav.Ops[0].Colours) colours.push_back(c.MarkerID + " " + c.Color);
  EXPECT_EQ(colours,
            (std::vector<std::string>{"ID_1_NoChildTable_0_1_Color #000000", "ID_2_NoChildTable_0_4_Color #000000",
                                      "ID_3_NoChildTable_0_6_Color #FF0000"}));
  ASSERT_FALSE(nav.Results.empty());
  EXPECT_EQ(nav.Results.back().TestStyle, "合计");
  EXPECT_NE(nav.ResultPage.find("合计"), std::string::npos);
  EXPECT_TRUE(form.HasMarkedTest());

  const int first = form.SaveMarkedTest();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(form.SaveMarkedTest(), 0);  // a second Yes stores nothing more
  EXPECT_EQ(DbValue("SELECT [TestNum]||'/'||[RightTestNum]||'/'||[Cptid]||'/'||[TestKind]||'/'||[Caption] "
                    "FROM [History] WHERE [HistoryID]=1"),
            "3/2/1/1/第1章");
  EXPECT_EQ(DbValue("SELECT COUNT(*) FROM [ReplyLog] WHERE [HistoryID]=1"), "3");
  EXPECT_EQ(DbValue("SELECT [Reply] FROM [ReplyLog] WHERE [AllTestID]=3"), "寄存");
  EXPECT_EQ(DbValue("SELECT [TestedNum] FROM [Chapter] WHERE [CptID]=1"), "1");
  EXPECT_EQ(DbValue("SELECT [LastCptID] FROM [UserSetting]"), "1");

  // Nothing entered loses nothing; replies the saved marking did not hold do.
  EXPECT_FALSE(form.HasUnsavedReplies(""));
  EXPECT_TRUE(form.HasUnsavedReplies("[B,AC,寄存]"));

  // The same answers submitted again, without a re-test, are a second test.
  form.WebBrowser1BeforeNavigate2("", PostedBody("B", {"A", "C"}, "%E5%AF%84%E5%AD%98"), "[B,AC,寄存]");
  EXPECT_TRUE(form.HasUnsavedReplies("[B,AC,寄存]")) << "marked, not yet saved";
  EXPECT_EQ(form.SaveMarkedTest(), 2);
  EXPECT_FALSE(form.HasUnsavedReplies("[B,AC,寄存]"));
  EXPECT_TRUE(form.HasUnsavedReplies("[B,AC,寄存器]"));
  form.ResetAnswers();
  EXPECT_TRUE(form.HasUnsavedReplies("[B,AC,寄存]")) << "answers after a re-test are a new test";
  EXPECT_EQ(DbValue("SELECT [TestedNum] FROM [AllTest] WHERE [AllTestID]=1"), "2");
}

// Another program holds the bank (a BEGIN EXCLUSIVE of its own connection):
// the save waits for the lock; when the lock outlasts the wait nothing is
// stored, the learner is told why, and the marking can still be saved.
TEST(TestWindow, SaveWaitsForABankAnotherConnectionHoldsAndStaysSaveable) {
  TFixtureBank bank = SmallBank();
  TfrmTest form;
  form.CurrentTest = ChapterTestRec(1);
  const std::string posted = PostedBody("B", {"A", "C"}, "%E5%AF%84%E5%AD%98");

  {
    // Held for the whole wait (kept short here): the save fails.
    struct TShortWait {
      TShortWait() { SetBusyTimeout(150); }
      ~TShortWait() { SetBusyTimeout(DefaultBusyTimeoutMs); }
    } shortWait;
    form.WebBrowser1BeforeNavigate2("", posted);
    TLanDb_SQLite other(Globe->DbFileName);
    other.ExecSQL("BEGIN EXCLUSIVE");
    try {
      form.SaveMarkedTest();
      ADD_FAILURE() << "saved into a bank another connection held";
    } catch (const ESQLiteException& e) {
      EXPECT_EQ(e.Code, SQLITE_BUSY) << e.what();
      EXPECT_EQ(TfrmTest::SaveFailedText(e),
                "本次测试结果没有保存到历史记录中：题库文件正被另一个程序使用，等了几秒仍没有空出来。"
                "试卷仍然开着，所选的答案都还在，可以再保存。是否现在再保存一次？");
    }
    EXPECT_TRUE(form.HasMarkedTest());
    other.ExecSQL("COMMIT");
  }
  EXPECT_EQ(DbValue("SELECT COUNT(*) FROM [History]"), "0");
  EXPECT_EQ(DbValue("SELECT [TestedNum] FROM [Chapter] WHERE [CptID]=1"), "0");
  EXPECT_EQ(form.SaveMarkedTest(), 1);
  EXPECT_EQ(DbValue("SELECT COUNT(*) FROM [ReplyLog] WHERE [HistoryID]=1"), "3");

  // Released during the wait: the save goes through as if nothing happened.
  form.WebBrowser1BeforeNavigate2("", posted);
  TLanDb_SQLite other(Globe->DbFileName);
  other.ExecSQL("BEGIN EXCLUSIVE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.ExecSQL("COMMIT");
  });
  int second = 0;
  EXPECT_NO_THROW(second = form.SaveMarkedTest());
  release.join();
  EXPECT_EQ(second, 2);
  EXPECT_EQ(DbValue("SELECT [TestedNum] FROM [Chapter] WHERE [CptID]=1"), "2");
}

TEST(TestWindowRules, SaveFailureInTheLearnersWords) {
  const struct {
    int Code;
    const char* Reason;
  } Cases[] = {
      {SQLITE_LOCKED, "题库文件正被另一个程序使用，等了几秒仍没有空出来"},
      {SQLITE_FULL, "磁盘已满"},
      {SQLITE_READONLY, "题库文件不能写入"},
      {SQLITE_IOERR, "读写题库文件时出错"},
      {SQLITE_CORRUPT, "题库文件已经损坏"},
      {0, "保存时出错（不能将'x'转换为逻辑值）"},
  };
  for (const auto& c : Cases)
    EXPECT_EQ(TfrmTest::SaveFailedText(ESQLiteException("不能将'x'转换为逻辑值", c.Code)),
              Format(TfrmTest::SaveFailedQuestion, c.Reason));
}

TEST(TestWindow, UnansweredTestIsStillMarked) {
  TFixtureBank bank = SmallBank();
  TfrmTest form;
  form.CurrentTest = ChapterTestRec(1);
  const TTestNavigation nav = form.WebBrowser1BeforeNavigate2("", PostedBody("", {}, ""));
  ASSERT_TRUE(nav.Marked);
  for (const auto& c : nav.Ops[0].Colours) EXPECT_EQ(c.Color, "#FF0000") << c.MarkerID;
  EXPECT_EQ(nav.Results.back().TestCount, 3);
  EXPECT_EQ(nav.Results.back().TestCount_Right, 0);
  EXPECT_EQ(form.SaveMarkedTest(), 1);
  EXPECT_EQ(DbValue("SELECT SUM([TestedNum]) FROM [AllTest]"), "0");
}

TEST(TestWindow, ForeignPostedDataKeepNothing) {
  TFixtureBank bank = SmallBank();
  TfrmTest form;
  form.CurrentTest = ChapterTestRec(1);
  form.WebBrowser1BeforeNavigate2("", PostedBody("B", {}, "x"));
  ASSERT_TRUE(form.HasMarkedTest());
  EXPECT_THROW(form.WebBrowser1BeforeNavigate2("", "q=1&ID_1_NoChildTable_0_1_Answer=B"), EDealTestError);
  EXPECT_FALSE(form.tmrTestTimeEnabled);
  EXPECT_FALSE(form.HasMarkedTest());  // the earlier marking is not saved by mistake
  EXPECT_EQ(form.SaveMarkedTest(), 0);
}

TEST(TestWindow, FillInRepliesWithStrayBlanksAreRight) {
  TFixtureBank bank = JudgeBank();
  TfrmTest form;
  form.CurrentTest = ChapterTestRec(1);
  form.WebBrowser1BeforeNavigate2("", JudgeBody("随便写写", "　寄存器 "));
  ASSERT_EQ(form.SaveMarkedTest(), 1);
  EXPECT_EQ(
      DbValue("SELECT [IsRight]||' '||printf('%g',[UserScore])||' '||[Reply] FROM [ReplyLog] WHERE [AllTestID]=2"),
      "TRUE 1 　寄存器+");
  EXPECT_EQ(DbValue("SELECT [IsRight] FROM [AllTest] WHERE [AllTestID]=2"), "TRUE");
}

// A 简答题 counts as the marking found it until the learner judges it; the
// judgement, made before or after the save and changed at will, is what the
// log, the test's totals, the question's mark and the notebook hold.
TEST(TestWindow, ShortAnswersAreJudgedByTheLearner) {
  InfoBoxes boxes;
  TFixtureBank bank = JudgeBank();
  TfrmTest form;
  form.CurrentTest = ChapterTestRec(1);

  // Not judged: wrong, and the page gets the panel with the reference.
  TTestNavigation nav = form.WebBrowser1BeforeNavigate2("", JudgeBody("保存运算的中间结果"));
  ASSERT_EQ(nav.Ops.size(), 2u);
  EXPECT_EQ(nav.Ops[0].Colours[0].Color, "#FF0000");
  ASSERT_EQ(nav.Ops[1].Kind, poSelfJudge);
  EXPECT_EQ(nav.Ops[1].Text, "all");
  ASSERT_EQ(nav.Ops[1].Panels.size(), 1u);
  const TSelfJudgeItem item = nav.Ops[1].Panels[0];
  EXPECT_EQ(item.AllTestID, 1);
  EXPECT_EQ(item.ReplyName, "ID_1_NoChildTable_0_5_Reply");
  EXPECT_EQ(item.PanelID, "ID_1_NoChildTable_0_5_Judge");
  EXPECT_EQ(item.MarkerID, "ID_1_NoChildTable_0_5_Color");
  EXPECT_EQ(item.Reference, "暂存数据");
  EXPECT_EQ(item.State, jsOpen);
  EXPECT_EQ(nav.Results.back().TestCount_Right, 2);
  ASSERT_EQ(form.SaveMarkedTest(), 1);
  EXPECT_EQ(JudgedRows(1), "0 FALSE | 2 2 | FALSE | 1/0/1");

  // Judged 对 after the save: the rows are corrected, the question leaves
  // the notebook it only entered by this test.
  TPageOps ops = form.JudgeReply(1, true);
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].Colours[0].MarkerID, "ID_1_NoChildTable_0_5_Color");
  EXPECT_EQ(ops[0].Colours[0].Color, "#000000");
  EXPECT_EQ(ops[1].Text, "");
  EXPECT_EQ(ops[1].Panels[0].State, jsRight);
  EXPECT_EQ(JudgedRows(1), "1 TRUE | 3 3 | TRUE | -");
  EXPECT_TRUE(form.WrongOfLastMarking().empty());
  // 查看作答 shows the question as judged, not as the reply compares.
  std::string reviewed;
  for (const TPageOp& op : BuildTestReview(1).Ops)
    for (const TReplyColourRec& c : op.Colours)
      if (c.MarkerID == "ID_1_NoChildTable_0_5_Color") reviewed = c.Color;
  EXPECT_EQ(reviewed, "#000000");
  // Changed back to 错: as if it had been saved wrong.
  form.JudgeReply(1, false);
  EXPECT_EQ(JudgedRows(1), "0 FALSE | 2 2 | FALSE | 1/0/1");
  EXPECT_EQ(form.SaveMarkedTest(), 0);  // judging does not save the test again

  // Judged 对 before the save of the next test: saved so; the notebook counts
  // a right answer since the mistake.
  nav = form.WebBrowser1BeforeNavigate2("", JudgeBody("暂存指令和数据"));
  form.JudgeReply(1, false);
  form.JudgeReply(1, true);
  ASSERT_EQ(form.SaveMarkedTest(), 2);
  EXPECT_EQ(JudgedRows(2), "1 TRUE | 3 3 | TRUE | 1/1/2");
  // A second right test masters it; taken back, it is open again.
  form.WebBrowser1BeforeNavigate2("", JudgeBody("暂存数据和地址"));
  form.JudgeReply(1, true);
  ASSERT_EQ(form.SaveMarkedTest(), 3);
  EXPECT_EQ(JudgedRows(3), "1 TRUE | 3 3 | TRUE | 1/2/3");
  {
    TWrongBook book;
    EXPECT_EQ(WrongBookStatusOf(book.ReadState(1), book.MasteryCount()), wbMastered);
  }
  form.JudgeReply(1, false);
  EXPECT_EQ(JudgedRows(3), "0 FALSE | 2 2 | FALSE | 2/0/1");

  // An empty answer is not judged, nor is anything after 重新答题.
  form.WebBrowser1BeforeNavigate2("", JudgeBody(""));
  EXPECT_TRUE(form.SelfJudgements().empty());
  EXPECT_EQ(AbortMessage([&] { form.JudgeReply(1, true); }), TfrmTest::NothingToJudgeMessage);
  form.WebBrowser1BeforeNavigate2("", JudgeBody("写了"));
  EXPECT_EQ(form.SelfJudgements().size(), 1u);
  EXPECT_EQ(AbortMessage([&] { form.JudgeReply(3, true); }), TfrmTest::NothingToJudgeMessage);  // a choice
  const TPageOps reset = form.ResetAnswers();
  EXPECT_EQ(reset.back().Kind, poDropPanels);
  EXPECT_EQ(AbortMessage([&] { form.JudgeReply(1, true); }), TfrmTest::NothingToJudgeMessage);
}

// A later test of the question stands: judging an earlier one corrects that
// test's rows and replays the notebook, but leaves the question's mark.
TEST(TestWindow, JudgingAnEarlierTestKeepsTheLaterAnswer) {
  TFixtureBank bank = JudgeBank();
  TfrmTest first, second;
  first.CurrentTest = second.CurrentTest = ChapterTestRec(1);
  first.WebBrowser1BeforeNavigate2("", JudgeBody("甲"));
  ASSERT_EQ(first.SaveMarkedTest(), 1);
  second.WebBrowser1BeforeNavigate2("", JudgeBody("乙"));
  ASSERT_EQ(second.SaveMarkedTest(), 2);
  EXPECT_EQ(JudgedRows(2), "0 FALSE | 2 2 | FALSE | 2/0/1");
  first.JudgeReply(1, true);
  EXPECT_EQ(JudgedRows(1), "1 TRUE | 3 3 | FALSE | 1/0/1");
}

TEST(TestWindow, FilterOnlyForChapterPractice) {
  TFixtureBank bank = SmallBank();
  TfrmTest form;
  form.FormCreate();
  form.CurrentTest.TestKind = tkSimulateExam;
  EXPECT_EQ(AbortMessage([&] { form.btnFilterClick(); }), "只有章节练习才能过滤试题。");

  form.CurrentTest = ChapterTestRec(1);
  form.tmrTestTimeEnabled = false;
  form.FontStep = 2;
  TTestFilter filter;
  TTestStyleRec style;
  style.StyleID = 4;
  filter.Styles.push_back(style);
  filter.Options = toStyle;
  form.ApplyFilter(filter);
  EXPECT_NE(form.WebBrowser1.DocumentText.find("多选"), std::string::npos);
  EXPECT_EQ(form.WebBrowser1.DocumentText.find("单选"), std::string::npos);
  EXPECT_TRUE(form.tmrTestTimeEnabled);
  EXPECT_EQ(form.FontStep, 2);  // a filter keeps the font steps
}

// ---------------------------------------------------------------------------
// Showing a test
// ---------------------------------------------------------------------------

TEST(TestWindowShowing, ModalWindowGetsItsPage) {
  FakePresenter presenter;
  TTestHistoryRec rec;
  rec.Caption = "模拟考试";
  rec.TestKind = tkSimulateExam;
  auto form = ShowTestModal("<html>page</html>", rec, true);
  ASSERT_EQ(presenter.Shown.size(), 1u);
  EXPECT_EQ(presenter.Shown[0].first.get(), form.get());
  EXPECT_EQ(presenter.Shown[0].second, "views/frmTest.js");
  EXPECT_EQ(form->WindowID, "w1");
  EXPECT_EQ(form->WebBrowser1.Window, "w1");
  EXPECT_EQ(form->WebBrowser1.DocumentText, "<html>page</html>");
  EXPECT_EQ(form->CurrentTest.Caption, "模拟考试");
  EXPECT_GT(form->CurrentTest.ReplyStartTime, 0);
  EXPECT_FALSE(form->Docked);
  EXPECT_FALSE(form->FormCloseQuery());  // "退出此次考试吗？" first
  EXPECT_STREQ(form->CloseQuestionText(), "退出此次考试吗？");
  EXPECT_EQ(form->Caption, "试题测试");
  // Copying allowed: selection on and the copy menu.
  const TBrowserHostInfo host = form->WebBrowser1.HostInfo();
  EXPECT_TRUE(host.OwnPopupMenu);
  EXPECT_TRUE(host.SelectionOn);
  ASSERT_EQ(host.PopupMenu.size(), 2u);
  EXPECT_EQ(host.PopupMenu[0].Caption, "复制");
  EXPECT_EQ(host.PopupMenu[1].Caption, "全选");
}

TEST(TestWindowShowing, DockedWindowIsReusedTestAfterTest) {
  FakePresenter presenter;
  auto window = std::make_shared<TfrmTest>();
  TTestHistoryRec first;
  first.Caption = "第1章";
  first.TestKind = tkChapter;
  first.CptID = 1;
  ShowTestDocked("<p>1</p>", first, window, false, "w7", "Panel3");
  EXPECT_EQ(window->WindowID, "dock1");
  EXPECT_EQ(window->WebBrowser1.Window, "w7");  // the frame is in the host's view
  EXPECT_TRUE(window->Docked);
  EXPECT_TRUE(window->FormCloseQuery());  // no question: the host decides
  EXPECT_FALSE(window->WebBrowser1.HostInfo().SelectionOn);
  EXPECT_TRUE(window->WebBrowser1.HostInfo().PopupMenu.empty());

  window->btnShowAllAnswerClick();
  window->FontStep = 3;
  TTestHistoryRec second = first;
  second.Caption = "第2章";
  second.CptID = 2;
  ShowTestDocked("<p>2</p>", second, window, true, "w7", "Panel3");
  EXPECT_EQ(presenter.Docks, 2);
  EXPECT_EQ(window->WindowID, "dock1");
  EXPECT_EQ(window->btnShowAllAnswerCaption, "显示全部答案");
  EXPECT_EQ(window->FontStep, 0);
  EXPECT_EQ(window->CurrentTest.Caption, "第2章");
  EXPECT_EQ(window->WebBrowser1.DocumentText, "<p>2</p>");
  EXPECT_TRUE(window->WebBrowser1.HostInfo().SelectionOn);
}

// A test of the notebook says what it is in its page, its window and its
// history row, and leaving it asks about a practice.
TEST(TestWindowShowing, NotebookTestIsCalledByItsCaption) {
  TFixtureBank bank = SmallBank();
  FakePresenter presenter;
  TFavTestArr tests(1);
  tests[0].AllTestID = 1;
  tests[0].StyleID = 1;
  auto form = TfrmTest::ShowNotebookTest(tests, TodayReviewCaption);
  EXPECT_EQ(form->CurrentTest.Caption, "今日复习");
  EXPECT_EQ(form->Caption, "今日复习");
  EXPECT_NE(form->WebBrowser1.DocumentText.find("今日复习"), std::string::npos);
  EXPECT_EQ(form->WebBrowser1.DocumentText.find("模拟考试"), std::string::npos);
  form->tmrTestTimeTimer(form->CurrentTest.ReplyStartTime + EncodeTime(0, 0, 9));
  EXPECT_EQ(form->Caption, "今日复习　答题耗时：00小时00分09秒");
  EXPECT_STREQ(form->CloseQuestionText(), "退出此次练习吗？");
  form->WebBrowser1BeforeNavigate2("", "ID_1_NoChildTable_0_1_Reply=B&ID_1_NoChildTable_0_1_Answer=B");
  ASSERT_GT(form->SaveMarkedTest(), 0);
  EXPECT_EQ(DbValue("SELECT [TestKind]||'|'||[Caption] FROM [History]"), "7|今日复习");
}

TEST(TestWindowShowing, ResultWindowAndStarDialog) {
  FakePresenter presenter;
  auto result = ShowTestResult("<p>结果</p>");
  EXPECT_EQ(result->Caption, "测试结果");
  EXPECT_FALSE(result->btnOKVisible);
  EXPECT_EQ(result->WebBrowser1.Window, "w1");
  EXPECT_EQ(result->WebBrowser1.DocumentText, "<p>结果</p>");

  for (int level : {0, 3, 6}) {
    auto star = AskStarLevel(static_cast<uint8_t>(level));
    EXPECT_EQ(star->Checked, level == 3 ? 3 : 0) << level;
    EXPECT_EQ(star->ModalResult, mrNone);
  }
  TfrmTestStar star;
  star.rbOneStarClick(5);
  EXPECT_EQ(star.ChosenStar, 5);
  EXPECT_EQ(star.ModalResult, mrOK);
}
