// Tests of the progress analysis window: the rates, the average and the
// captions as tables, the rows and the line of given daily sums, and the tabs
// and figures read from a bank with saved tests of two subjects.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "windows/ufrmAnalyse.h"
#include "support/TestHelpers.h"

namespace {

// --- Pure rules --------------------------------------------------------------

TEST(AnalyseRates, RateOfPointsWonAsListed) {
  // RightRatePercent gives points won over points to win as a percent, and FormatRightRate shows
  // two decimals. For example, 1 of 3 is 33.33 % and 2 of 3 rounds up to 66.67 %. With nothing to
  // win, 0 of 0 shows 0.00%.
  struct Case {
    const char* What;
    double UserScore, Score;
    std::string Shown;
  } cases[] = {
      {"part of the points", 30, 40, "75.00%"},
      {"all points", 10, 10, "100.00%"},
      {"none won", 0, 5, "0.00%"},
      {"half points", 4.5, 6, "75.00%"},
      {"rounded to two decimals", 1, 3, "33.33%"},
      {"rounded up", 2, 3, "66.67%"},
      {"a single digit keeps no padding zero", 1, 20, "5.00%"},
      {"nothing to win", 0, 0, "0.00%"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRightRate(RightRatePercent(c.UserScore, c.Score)), c.Shown) << c.What;
}

// Builds one day's record, with its date at midnight.
TTestRightRateRec Day(int Year, int Month, int DayOfMonth, double UserScore, double Score) {
  TTestRightRateRec r;
  r.UserScore = UserScore;
  r.Score = Score;
  r.ReplyDate = EncodeDate(Year, Month, DayOfMonth);
  return r;
}

// The average divides the summed points won by the summed points: (30+10)/(40+10) = 80 %, not the
// 87.5 % mean of 75 and 100. A day of 0 of 0 changes neither sum.
TEST(AnalyseRates, AverageIsWeightedByPoints) {
  struct Case {
    const char* What;
    TTestRightRateArr Days;
    std::string Title;
  } cases[] = {
      {"no saved test", {}, "全部试题(平均0.00%)"},
      {"weighted, not the mean of 75% and 100%",
       {Day(2024, 5, 1, 30, 40), Day(2024, 5, 2, 10, 10)},
       "全部试题(平均80.00%)"},
      {"a day without points adds nothing", {Day(2024, 5, 1, 3, 4), Day(2024, 5, 2, 0, 0)}, "全部试题(平均75.00%)"},
      {"only days without points", {Day(2024, 5, 1, 0, 0)}, "全部试题(平均0.00%)"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnalyseChartTitle("全部试题", RightRateAverage(c.Days)), c.Title) << c.What;
}

// --- Rows and line of given figures -----------------------------------------

std::vector<std::string> Rows(const TfrmAnalyse& Form) {
  // Reads the list the way a virtual list view asks for it, by count and then by index, joining
  // each row's caption and value.
  std::vector<std::string> rows;
  for (int i = 0; i < Form.lvRightRateCount; ++i) {
    const TRightRateItem item = Form.lvRightRateData(i);
    rows.push_back(item.Caption + " " + item.SubItem);
  }
  return rows;
}

// Rows stay in the given order, with the average row last: (1+30+0)/(2+40+0) = 31/42 = 73.81 %.
// ShowRates also drops the selection (index -1). It replaces the line's earlier point with the
// three days, sorted by date.
TEST(AnalyseWindow, RowsKeepTheOrderGivenWhileTheLineRunsByDay) {
  TfrmAnalyse form;
  form.lvRightRateItemIndex = 0;
  form.Series1 = {{1, 1}};  // what an earlier choice showed
  form.ShowRates({Day(2024, 5, 3, 1, 2), Day(2024, 5, 1, 30, 40), Day(2024, 5, 2, 0, 0)});

  EXPECT_EQ(Rows(form),
            (std::vector<std::string>{"2024-05-03 50.00%", "2024-05-01 75.00%", "2024-05-02 0.00%", "平均 73.81%"}));
  EXPECT_EQ(form.lvRightRateItemIndex, -1);
  ASSERT_EQ(form.Series1.size(), 3u);
  EXPECT_DOUBLE_EQ(form.Series1[0].X, EncodeDate(2024, 5, 1));
  EXPECT_DOUBLE_EQ(form.Series1[0].Y, 75);
  EXPECT_DOUBLE_EQ(form.Series1[1].X, EncodeDate(2024, 5, 2));
  EXPECT_DOUBLE_EQ(form.Series1[1].Y, 0);
  EXPECT_DOUBLE_EQ(form.Series1[2].X, EncodeDate(2024, 5, 3));
  EXPECT_DOUBLE_EQ(form.Series1[2].Y, 50);
}

// Even before any data the list has its average row, at 0.00 %.
TEST(AnalyseWindow, CaptionsOfTheWindow) {
  TfrmAnalyse form;
  EXPECT_EQ(form.Caption, "统计分析（正确率曲线）");
  EXPECT_TRUE(form.IsModalForm());
  EXPECT_STREQ(TfrmAnalyse::btnCancelCaption, "关闭");
  // Before anything is read: only the average row.
  EXPECT_EQ(Rows(form), std::vector<std::string>{"平均 0.00%"});
}

// --- On a bank ---------------------------------------------------------------

// Two subjects of two questions each: AllTestIDs 1, 2 in 基础知识 (SbjID 1),
// 3, 4 in 专业实务 (SbjID 2).
const char* const TwoSubjectIni =
    "[AppInfo]\nAppName = 测试\nAppEName = LorvaneTest\nAppVersion = 1\n"
    "[Source 1]\nName = 历年考点\n"
    "[Subject 1]\nName = 基础知识\n[Subject 2]\nName = 专业实务\n"
    "[Style 1]\nName = 单选题\nType = ATEST\n"
    "[Chapter 1]\nSource = 1\nSubject = 1\nName = 第一章\nFile = chapters/1.txt\n"
    "[Chapter 2]\nSource = 1\nSubject = 2\nName = 第二章\nFile = chapters/2.txt\n";

// The same two questions fill both chapters, so chapter 1 gets AllTestIDs 1 and 2, and chapter 2
// gets 3 and 4.
const char* const TwoQuestions =
    "== 1\nQ: 一个字节有几位\nA: 4\nB: 8\nAnswer: B\n\n== 1\nQ: 一加一等于\nA: 2\nB: 3\nAnswer: A\n";

class AnalyseBank : public ::testing::Test {
 protected:
  AnalyseBank()
      : Bank({{"bank.ini", TwoSubjectIni}, {"chapters/1.txt", TwoQuestions}, {"chapters/2.txt", TwoQuestions}}) {}

  // Three saved tests on two days. History holds each test's totals (which
  // "全部试题" sums); the reply log holds the points per question (which a
  // subject sums). On 2024-05-01: 30 of 40 points in two tests, of which
  // 基础知识 3 of 4 and 专业实务 0 of 5 were logged; on 2024-05-02: 10 of 10,
  // all 专业实务.
  void SaveTests() {
    // Going by the sums in the fixture's comment, the two numbers after the %d are the points to
    // win and the points won. On 2024-05-01 that gives 25 + 15 = 40 and 20 + 10 = 30.
    constexpr const char* history =
        "INSERT INTO [History] VALUES (%d,'测试',2,1,'%s 09:00:00','%s 09:10:00',-1,%d,1,%s,%s,'%s');";
    std::string sql = Format(history, 1, "2024-05-02", "2024-05-02", 2, "10", "10", "2024-05-02") +
                      Format(history, 2, "2024-05-01", "2024-05-01", 1, "25", "20", "2024-05-01") +
                      Format(history, 3, "2024-05-01", "2024-05-01", 2, "15", "10", "2024-05-01");
    // Each reply row names its history row and its question, then the points to win and won. 基础知识
    // gets 3 of 3 plus 0 of 1 in history row 2, which makes 3 of 4. 专业实务 gets 0 of 5 in row 3 and
    // 10 of 10 in row 1.
    constexpr const char* reply = "INSERT INTO [ReplyLog] VALUES (%d,%d,%d,'NoChildTable',0,'A','%s',%s,%s,'%s');";
    sql += Format(reply, 1, 1, 3, "A", "10", "10", "TRUE") + Format(reply, 2, 2, 1, "B", "3", "3", "TRUE") +
           Format(reply, 3, 2, 2, "C", "1", "0", "FALSE") + Format(reply, 4, 3, 4, "D", "5", "0", "FALSE");
    // Writes straight into the bank's database file, so the form finds the rows when it reads the
    // bank.
    ExecOnFile(Bank.DbFileName(), sql);
  }

  TFixtureBank Bank;
  TfrmAnalyse Form;
};

// With nothing saved, only the all-questions tab is listed, though the bank has two subjects.
TEST_F(AnalyseBank, NoSavedTestShowsOnlyTheAverageOfAll) {
  Form.FormCreate();
  ASSERT_EQ(Form.Subjects.size(), 1u);
  EXPECT_EQ(Form.Subjects[0].Subject, "全部试题");
  EXPECT_EQ(Rows(Form), std::vector<std::string>{"平均 0.00%"});
  EXPECT_TRUE(Form.Series1.empty());
  EXPECT_EQ(Form.Chart1Title, "全部试题(平均0.00%)");
}

TEST_F(AnalyseBank, AllTestsUseTheTotalsOfHistoryAndASubjectItsLoggedReplies) {
  SaveTests();
  Form.FormCreate();
  std::vector<std::string> tabs;
  for (const auto& s : Form.Subjects) tabs.push_back(std::to_string(s.SbjID) + " " + s.Subject);
  // SbjID -1 marks the all-questions tab, and the subjects follow in SbjID order.
  EXPECT_EQ(tabs, (std::vector<std::string>{"-1 全部试题", "1 基础知识", "2 专业实务"}));
  EXPECT_EQ(Form.tbcSubjectTabIndex, 0);
  EXPECT_EQ(Rows(Form), (std::vector<std::string>{"2024-05-01 75.00%", "2024-05-02 100.00%", "平均 80.00%"}));
  EXPECT_EQ(Form.Chart1Title, "全部试题(平均80.00%)");
  ASSERT_EQ(Form.Series1.size(), 2u);
  EXPECT_DOUBLE_EQ(Form.Series1[0].X, EncodeDate(2024, 5, 1));
  EXPECT_DOUBLE_EQ(Form.Series1[1].Y, 100);

  // Tab 2 is 专业实务: 0 of 5 then 10 of 10, which averages 10 of 15 = 66.67 %.
  Form.tbcSubjectChange(2);
  EXPECT_EQ(Rows(Form), (std::vector<std::string>{"2024-05-01 0.00%", "2024-05-02 100.00%", "平均 66.67%"}));
  EXPECT_EQ(Form.Chart1Title, "专业实务(平均66.67%)");

  // 基础知识 has replies only on 2024-05-01, so it shows one day row and one point on the line.
  Form.tbcSubjectChange(1);
  EXPECT_EQ(Rows(Form), (std::vector<std::string>{"2024-05-01 75.00%", "平均 75.00%"}));
  EXPECT_EQ(Form.Chart1Title, "基础知识(平均75.00%)");
  ASSERT_EQ(Form.Series1.size(), 1u);

  // Returning to tab 0 shows the history totals again: two day rows plus the average row.
  Form.tbcSubjectChange(0);
  EXPECT_EQ(Form.lvRightRateCount, 3);
  EXPECT_EQ(Form.Chart1Title, "全部试题(平均80.00%)");
}

}  // namespace
