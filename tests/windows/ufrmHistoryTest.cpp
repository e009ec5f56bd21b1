// Tests of the history browser and its search dialog: the checks and the
// search of the dialog, its day list, the browser's loads and rows, and the
// record a past test is shown again with.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "windows/ufrmHistory.h"
#include "windows/ufrmHistory_Find.h"
#include "support/TestHelpers.h"

namespace {

// This is the item text meaning "no condition" in the year, month and day lists.
const char* const All = "全部";

// --- The dialog's checks ------------------------------------------------------

TEST(HistoryFindCheck, MessagesOfTheInput) {
  struct Case {
    const char* KeyWord;
    const char* Year;
    const char* Month;
    const char* Day;
    const char* Message;  // "" passes
  };
  // When several fields are wrong, their messages are joined by "\n" in year, month, day order. A
  // month without a year, or a day without a month, is refused on its own. Years 1898 and 3001
  // fall outside the accepted span, while 2008 to 2010 fall inside it.
  const Case cases[] = {
      {"", All, All, All, "请填写要查找的内容"},
      // Blanks around "全部" are still "全部": no search without a condition.
      {"", " 全部", All, "全部 ", "请填写要查找的内容"},
      {"模拟", All, All, All, ""},
      {"", "2009", All, All, ""},
      {"", "2009", "2", All, ""},
      {"", "2008", "2", "29", ""},
      {"", " 2009 ", " 3 ", " 31 ", ""},
      {"", "1898", All, All, "请正确填写年份！"},
      {"", "3001", All, All, "请正确填写年份！"},
      {"", "二〇〇九", All, All, "年份只能填写数字，请检查！"},
      {"", All, "13", All, "月份只能填写1-12的数字，请检查！\n请填写年份"},
      {"", All, "3", All, "请填写年份"},
      {"", "2009", "0", All, "月份只能填写1-12的数字，请检查！"},
      {"", "2009", "-1", All, "月份只能填写1-12的数字，请检查！"},
      {"", "2009", "三月", All, "月份只能填写数字，请检查！"},
      {"", "2009", All, "5", "请填写月份"},
      {"", "2009", "2", "30", "填写的日期不正确，请检查！"},
      {"", "2009", "2", "32", "天数只能填写1-31的数字，请检查！\n填写的日期不正确，请检查！"},
      {"", "2009", "2", "0", "天数只能填写1-31的数字，请检查！\n填写的日期不正确，请检查！"},
      {"", "2009", "2", "一", "天数只能填写数字，请检查！"},
      {"", "abc", "13", "x",
       "年份只能填写数字，请检查！\n月份只能填写1-12的数字，请检查！\n天数只能填写数字，请检查！"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidateHistoryFind(c.KeyWord, c.Year, c.Month, c.Day), c.Message)
        << "[" << c.KeyWord << "] " << c.Year << "/" << c.Month << "/" << c.Day;
}

TEST(HistoryFindCheck, SearchOfTheInput) {
  struct Case {
    const char* KeyWord;
    const char* Year;
    const char* Month;
    const char* Day;
    uint8_t Options;
    const char* FirstDay;  // "" no date condition
    const char* LastDay;
  };
  // A year alone spans its first to last day. A month spans its own days, so February ends on the
  // 29th in 2008 and the 28th in 2009. A day gives the same first and last day. Blanks around
  // numbers are trimmed, and a keyword adds hfoCaption to hfoDate.
  const Case cases[] = {
      {"模拟", All, All, All, hfoCaption, "", ""},
      {"", "2009", All, All, hfoDate, "2009-01-01", "2009-12-31"},
      {"", "2008", "2", All, hfoDate, "2008-02-01", "2008-02-29"},
      {"", "2009", "2", All, hfoDate, "2009-02-01", "2009-02-28"},
      {"", "2009", "7", "15", hfoDate, "2009-07-15", "2009-07-15"},
      {"第一章", " 2010 ", " 1 ", All, hfoCaption | hfoDate, "2010-01-01", "2010-01-31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Year) + "/" + c.Month + "/" + c.Day);
    const THistory_FindOptionRec o = BuildHistoryFindOption(c.KeyWord, c.Year, c.Month, c.Day);
    EXPECT_EQ(o.Options, c.Options);
    EXPECT_EQ(o.KeyWord, c.KeyWord);
    // An empty FirstDay marks a case with no date condition, so its dates are not compared.
    if (*c.FirstDay) {
      EXPECT_EQ(FormatDateText(o.FirstDay), c.FirstDay);
      EXPECT_EQ(FormatDateText(o.LastDay), c.LastDay);
    }
  }
}

// --- The dialog ----------------------------------------------------------------

TEST(HistoryFindDialog, TheYearListHoldsTheYearsOfTestsAndThisYearNewestFirst) {
  const struct {
    std::vector<int> Years;
    int Current;
    TArrString Items;
  } cases[] = {
      {{}, 2026, {All, "2026"}},
      {{2024, 2009}, 2026, {All, "2026", "2024", "2009"}},
      {{2026, 2025}, 2026, {All, "2026", "2025"}},  // this year once
      {{2009, 2024, 2024}, 2026, {All, "2026", "2024", "2009"}},
      {{2027}, 2026, {All, "2027", "2026"}},  // a clock set back
  };
  for (const auto& c : cases) EXPECT_EQ(HistoryFindYearItems(c.Years, c.Current), c.Items);
}

TEST(HistoryFindDialog, CreatedWithEveryListAtAll) {
  TfrmHistory_Find form;
  // The month list has 13 items ("全部" plus 1 to 12) and the day list has 32 ("全部" plus 1 to 31),
  // whatever year is given.
  form.FormCreate({2009}, 2011);
  EXPECT_EQ(form.Caption, "温故知新查询");
  EXPECT_EQ(form.cbbYearItems, (TArrString{All, "2011", "2009"}));
  ASSERT_EQ(form.cbbMonthItems.size(), 13u);
  EXPECT_EQ(form.cbbMonthItems.back(), "12");
  ASSERT_EQ(form.cbbDayItems.size(), 32u);
  EXPECT_EQ(form.cbbDayItems.back(), "31");
  EXPECT_EQ(form.cbbYearText + form.cbbMonthText + form.cbbDayText, "全部全部全部");
}

TEST(HistoryFindDialog, TheDayListFollowsYearAndMonth) {
  TfrmHistory_Find form;
  form.FormCreate({}, 2011);
  form.cbbYearText = "2009";
  form.cbbYearChange();
  form.cbbMonthText = "1";
  form.cbbMonthChange();
  form.cbbDayText = "31";

  // The chosen day is kept only while the new month still has it. Otherwise it falls back to "全部",
  // and the list shrinks, for example to 29 items ("全部" plus 1 to 28) for February 2009.
  form.cbbMonthText = "3";  // still has a 31st
  form.cbbMonthChange();
  EXPECT_EQ(form.cbbDayText, "31");
  ASSERT_EQ(form.cbbDayItems.size(), 32u);

  form.cbbMonthText = "2";  // has not
  form.cbbMonthChange();
  EXPECT_EQ(form.cbbDayText, All);
  EXPECT_EQ(form.cbbDayItems.size(), 29u);
  EXPECT_EQ(form.cbbDayItems.back(), "28");

  form.cbbYearText = "2008";  // a leap year: February gets its 29th
  form.cbbDayText = "28";
  // A change of year also refills the days. 2008 gives February a 29th, and the day 28 stays
  // chosen.
  form.cbbYearChange();
  EXPECT_EQ(form.cbbDayItems.back(), "29");
  EXPECT_EQ(form.cbbDayText, "28");

  // Half-typed texts leave the list alone.
  form.cbbYearText = "20";
  form.cbbMonthText = "十";
  // Neither "20" nor "十" parses as a full year and month, so the list of 29 days from before is
  // left as it is.
  form.RefillDays();
  EXPECT_EQ(form.cbbDayItems.back(), "29");

  form.cbbMonthText = All;
  form.cbbMonthChange();
  EXPECT_EQ(form.cbbDayText, All);

  form.cbbMonthText = "5";
  form.cbbDayText = "3";
  // Setting the year back to "全部" also resets the month and the day, because they cannot stand
  // without a year.
  form.cbbYearText = All;
  form.cbbYearChange();
  EXPECT_EQ(form.cbbMonthText, All);
  EXPECT_EQ(form.cbbDayText, All);
}

TEST(HistoryFindDialog, OKChecksAndStaysOpenOnAFault) {
  TfrmHistory_Find form;
  form.FormCreate({}, 2011);
  // An empty search must raise EInfoAbort from btnOKClick, and the dialog stays open with
  // ModalResult mrNone.
  try {
    form.btnOKClick();
    FAIL() << "an empty search was accepted";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), "请填写要查找的内容");
  }
  EXPECT_EQ(form.ModalResult, mrNone);

  // Enter in the keyword field searches at once.
  form.edtCaption = "模拟";
  // The key handler takes no key here and behaves as Enter. It runs the same check as OK, and with
  // a keyword it closes the dialog with mrOK and a caption-only option.
  form.edtCaptionKeyDown();
  EXPECT_EQ(form.ModalResult, mrOK);
  EXPECT_EQ(form.Option.Options, hfoCaption);
  EXPECT_EQ(form.Option.KeyWord, "模拟");
}

// --- Rows and records -----------------------------------------------------------

TEST(HistoryRows, RangeOfRowsThatExist) {
  struct Case {
    int Total, First, Count, Begin, End;
  };
  // Each case is Total, First, Count and the expected Begin and End. First is clamped into 0 to
  // Total and End stops at Total. The case with Count 2147483647 checks that First plus Count does
  // not wrap.
  const Case cases[] = {
      {0, 0, 60, 0, 0},     {10, 0, 60, 0, 10},   {100, 60, 60, 60, 100},   {100, 120, 60, 100, 100},
      {100, -5, 10, 0, 10}, {100, 10, 0, 10, 10}, {5, 2, 2147483647, 2, 5},
  };
  for (const Case& c : cases) {
    const THistoryRowRange r = HistoryRowRange(c.Total, c.First, c.Count);
    EXPECT_EQ(r.End - r.Begin, c.End - c.Begin) << c.Total << " " << c.First << " " << c.Count;
    // Begin is checked only for non-empty ranges. An empty range may sit anywhere, so only its
    // zero length matters.
    if (c.End > c.Begin) {
      EXPECT_EQ(r.Begin, c.Begin);
    }
  }
}

// --- The browser on a bank -----------------------------------------------------

const char* const Ini =
    "[AppInfo]\nAppName = 测试\nAppEName = LorvaneTest\nAppVersion = 1\n"
    "[Source 1]\nName = 历年考点\n[Subject 1]\nName = 计算机系统\n"
    "[Style 1]\nName = 单选题\nType = ATEST\nScore = 2\n"
    "[Chapter 1]\nSource = 1\nSubject = 1\nName = 网络基础\nFile = chapters/1.txt\n";
const char* const Questions =
    "== 1\nQ: 一个字节有几位\nA: 4\nB: 8\nAnswer: B\n\n"
    "== 1\nQ: 以太网帧的最小长度\nA: 64字节\nB: 32字节\nAnswer: A\n";

class HistoryWindow : public ::testing::Test {
 protected:
  HistoryWindow() : Bank({{"bank.ini", Ini}, {"chapters/1.txt", Questions}}) {
    TTestWindowPresenter presenter;
    // The presenter records each form instead of showing it. Review forms go to Reviews under
    // names "r1", "r2" and so on, and every other form is cast to TfrmTest and goes to Shown under
    // "t1", "t2" and so on.
    presenter.Show = [this](std::shared_ptr<TfrmBaseForm> Form, const std::string&) {
      if (auto review = std::dynamic_pointer_cast<TfrmTest_Review>(Form)) {
        Reviews.push_back(review);
        return std::string("r") + std::to_string(Reviews.size());
      }
      Shown.push_back(std::dynamic_pointer_cast<TfrmTest>(Form));
      return std::string("t") + std::to_string(Shown.size());
    };
    SetTestWindowPresenter(presenter);
    // Tests 2 and 3 are dated today so that ShowTodayHistory finds them, while test 1 stays in
    // 2009 for the date search.
    const std::string today = FormatDateText(Date());
    // 1: a chapter practice of two questions on 2009-03-05 (2 minutes 6
    // seconds, one right); 2: a simulated exam today; 3: a chapter practice
    // today, a re-show of 1.
    ExecOnFile(
        Bank.DbFileName(),
        "INSERT INTO History VALUES (1,'网络基础',2,1,'2009-03-05 10:00:00','2009-03-05 10:02:06',-1,1,1,4,2,'2009-03-05');"
        "INSERT INTO ReplyLog VALUES (1,1,1,'NoChildTable',0,'B','B',2,2,'TRUE');"
        "INSERT INTO ReplyLog VALUES (2,1,2,'NoChildTable',0,'A','B',2,0,'FALSE');"
        "INSERT INTO History VALUES (2,'模拟考试',1,0,'" +
            today + " 08:00:00','" + today + " 08:01:00',-1,-1,2,2,0,'" + today +
            "');"
            "INSERT INTO ReplyLog VALUES (3,2,2,'NoChildTable',0,'A','B',2,0,'FALSE');"
            "INSERT INTO History VALUES (3,' 网络基础 ',1,1,'" +
            today + " 09:00:00','" + today + " 09:00:30',1,1,1,2,2,'" + today +
            "');"
            "INSERT INTO ReplyLog VALUES (4,3,1,'NoChildTable',0,'B','B',2,2,'TRUE');");
  }
  // The presenter is cleared because its lambda captures this fixture, which is about to be
  // destroyed.
  ~HistoryWindow() override { SetTestWindowPresenter({}); }

  std::vector<int> Ids() const {
    std::vector<int> ids;
    // The HistoryIDs are collected in the order of the list's rows.
    for (int i = 0; i < Form.Count(); ++i) ids.push_back(Form.lvHistoryData(i).HistoryID);
    return ids;
  }

  TFixtureBank Bank;
  TfrmHistory Form;
  std::vector<std::shared_ptr<TfrmTest>> Shown;
  std::vector<std::shared_ptr<TfrmTest_Review>> Reviews;
};

TEST_F(HistoryWindow, ListsEveryTestNewestFirstWithTheFormattedColumns) {
  Form.FormCreate();
  EXPECT_EQ(Form.Caption, "温故知新");
  EXPECT_EQ(Ids(), (std::vector<int>{3, 2, 1}));
  const THistoryListItem oldest = Form.lvHistoryData(2);
  EXPECT_EQ(oldest.Caption, "网络基础");
  // The five it always had, then the score and the time of day of the submission.
  EXPECT_EQ(oldest.SubItems,
            (TArrString{"2题", "  63秒/题", "50.00%", "2分6秒", "2009年03月05日", "2.00/4.00", "10:02"}));
  // The column count is the caption column plus the seven sub-items.
  EXPECT_EQ(oldest.SubItems.size() + 1, static_cast<size_t>(HistoryColumnCount));
  EXPECT_EQ(Form.lvHistoryData(1).SubItems[6], "08:01");
  EXPECT_EQ(Form.lvHistoryData(0).SubItems[6], "09:00");
  EXPECT_EQ(oldest.ImageIndex, 0);
  // The show button stays disabled until a row is chosen.
  EXPECT_FALSE(Form.btnShowTestEnabled);
}

TEST_F(HistoryWindow, EachLoadReplacesTheListAndDropsTheSelection) {
  Form.FormCreate();
  Form.lvHistoryChange(2);
  EXPECT_TRUE(Form.btnShowTestEnabled);

  // ShowTodayHistory replaces the list with tests 3 and 2 and resets the selection to -1, but
  // leaves the button enabled.
  Form.ShowTodayHistory();
  EXPECT_EQ(Ids(), (std::vector<int>{3, 2}));
  EXPECT_EQ(Form.lvHistorySelected, -1);
  EXPECT_TRUE(Form.btnShowTestEnabled) << "the button is never disabled again";

  // A day without tests shows an empty list, not the list before it.
  Form.ShowTodayHistory(EncodeDate(2001, 1, 1));
  EXPECT_EQ(Form.Count(), 0);

  THistory_FindOptionRec option;
  // The keyword "网络" matches the captions of tests 1 and 3, and the 2009 date span then keeps only
  // test 1.
  option.Options = hfoCaption | hfoDate;
  option.KeyWord = "网络";
  option.FirstDay = EncodeDate(2009, 1, 1);
  option.LastDay = EncodeDate(2009, 12, 31);
  Form.FindHistory(option);
  EXPECT_EQ(Ids(), (std::vector<int>{1}));

  // A keyword holding a single quote finds no rows and raises nothing.
  option = BuildHistoryFindOption("'", All, All, All);  // a quote is only text
  Form.FindHistory(option);
  EXPECT_EQ(Form.Count(), 0);

  Form.ShowAllHistory();
  EXPECT_EQ(Ids(), (std::vector<int>{3, 2, 1}));
}

TEST_F(HistoryWindow, TheSelectedTestIsShownAgainWithItsCaptionKindAndChapter) {
  Form.FormCreate();
  // Row 0 is test 3, because the list runs newest first.
  Form.lvHistoryChange(0);  // test 3: caption stored with blanks
  Form.btnShowTestClick();
  ASSERT_EQ(Shown.size(), 1u);
  const TTestHistoryRec& rec = Shown[0]->CurrentTest;
  EXPECT_EQ(rec.Caption, "网络基础");
  EXPECT_EQ(rec.CptID, 1);
  EXPECT_EQ(rec.TestKind, tkChapter);
  EXPECT_EQ(rec.OldHistoryID, 3);
  // The shown record is a new test: HistoryID and TestNum start at 0, and OldHistoryID names the
  // test it repeats. Its caption is trimmed and copying is not allowed.
  EXPECT_EQ(rec.HistoryID, 0);
  EXPECT_EQ(rec.TestNum, 0);
  EXPECT_FALSE(Shown[0]->CopyAllowed);
  EXPECT_NE(Shown[0]->WebBrowser1.DocumentText.find("一个字节有几位"), std::string::npos);

  // The simulated exam has CptID -1, and its page holds only the question found in its single
  // ReplyLog row.
  Form.lvHistoryChange(1);  // the simulated exam: exactly its one question
  Form.btnShowTestClick();
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Shown[1]->CurrentTest.TestKind, tkSimulateExam);
  EXPECT_EQ(Shown[1]->CurrentTest.CptID, -1);
  EXPECT_EQ(Shown[1]->CurrentTest.OldHistoryID, 2);
  const std::string& page = Shown[1]->WebBrowser1.DocumentText;
  EXPECT_NE(page.find("以太网帧的最小长度"), std::string::npos);
  EXPECT_EQ(page.find("一个字节有几位"), std::string::npos);
}

TEST_F(HistoryWindow, TheSelectedTestIsReviewedAsItWasAnswered) {
  Form.FormCreate();
  // The inner catch checks the message of the abort and rethrows it, so EXPECT_THROW still sees
  // EInfoAbort when no row is chosen.
  EXPECT_THROW(
      {
        try {
          Form.btnReviewClick();
        } catch (const EInfoAbort& e) {
          EXPECT_EQ(e.Message(), TfrmHistory::NoRowMessage);
          throw;
        }
      },
      EInfoAbort);

  // Row 2 is test 1, the oldest of the three.
  Form.lvHistoryChange(2);  // test 1: one right, one wrong
  Form.btnReviewClick();
  ASSERT_EQ(Reviews.size(), 1u);
  // A review goes through the presenter as a TfrmTest_Review, so Shown stays empty. Its first page
  // shows both questions of test 1, and its second page holds the summary.
  EXPECT_TRUE(Shown.empty()) << "a review is no new test";
  EXPECT_EQ(Reviews[0]->Caption, "查看作答：网络基础");
  const std::string& page = Reviews[0]->WebBrowser1.DocumentText;
  EXPECT_NE(page.find("一个字节有几位"), std::string::npos);
  EXPECT_NE(page.find("以太网帧的最小长度"), std::string::npos);
  EXPECT_NE(Reviews[0]->WebBrowser2.DocumentText.find("合计"), std::string::npos);
}

TEST_F(HistoryWindow, WithoutASelectionAnEmptyTestIsShown) {
  Form.FormCreate();
  // With the selection at -1, the shown record keeps its default values, so the page holds none of
  // the bank's questions.
  Form.lvHistoryChange(-1);
  Form.btnShowTestClick();
  ASSERT_EQ(Shown.size(), 1u);
  const TTestHistoryRec& rec = Shown[0]->CurrentTest;
  EXPECT_EQ(rec.Caption, "");
  EXPECT_EQ(rec.TestKind, TTestKind{});
  EXPECT_EQ(rec.CptID, 0);
  EXPECT_EQ(rec.OldHistoryID, 0);
  EXPECT_EQ(Shown[0]->WebBrowser1.DocumentText.find("一个字节有几位"), std::string::npos);
}

}  // namespace
