// Tests of where the learner stands and the plan to the exam: mastery per
// cell and its band, the weakest chapters, the daily quota, the exam date's
// check, the forecast with its edge cases, and the pages on a small bank.
#include "windows/clsStudyPlan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "answer/clsDealTest.h"
#include "shell/prg.h"
#include "storage/clsExamPlan.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "windows/ufrmAnalyse.h"

namespace {

// Today carries a time of day, 0.6 of a day past midnight, while Day(n) is midnight n days on, so
// Day(0) is earlier than Today. The cases below treat Day(0) as the exam day and accept
// "2026-03-10" as a date, so the plan code compares calendar days, not exact times.
const TDateTime Today = EncodeDate(2026, 3, 10) + 0.6;  // a time of day too
TDateTime Day(int Offset) { return EncodeDate(2026, 3, 10) + Offset; }

}  // namespace

// A TMasteryCount reads as total, tried and right, as each hint spells out. The percent is right
// over total, so untried questions pull it down. The level bands in these cases are: nothing tried
// is 0; tried at 0 % or 30 % is 1; 40 % and 66.7 % are 2; 70 % is 3; 90 % and 100 % are 4. The
// hint rounds the percent, so 2 of 3 (66.67 %) shows as 67 %.
TEST(StudyPlan, MasteryOfACell) {
  const struct {
    TMasteryCount Count;
    double Percent;
    int Level;
    const char* Hint;
  } cases[] = {
      {{0, 0, 0}, 0, 0, "共0题：已做0题，答对0题，未做0题，掌握0%"},
      {{8, 0, 0}, 0, 0, "共8题：已做0题，答对0题，未做8题，掌握0%"},
      // Untried questions count as not mastered: 3 right of 10 is 30 %.
      {{10, 3, 3}, 30, 1, "共10题：已做3题，答对3题，未做7题，掌握30%"},
      {{10, 10, 0}, 0, 1, "共10题：已做10题，答对0题，未做0题，掌握0%"},
      {{5, 4, 2}, 40, 2, "共5题：已做4题，答对2题，未做1题，掌握40%"},
      {{20, 20, 14}, 70, 3, "共20题：已做20题，答对14题，未做0题，掌握70%"},
      {{3, 3, 2}, 200.0 / 3, 2, "共3题：已做3题，答对2题，未做0题，掌握67%"},
      {{10, 10, 9}, 90, 4, "共10题：已做10题，答对9题，未做0题，掌握90%"},
      {{4, 4, 4}, 100, 4, "共4题：已做4题，答对4题，未做0题，掌握100%"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MasteryPercent(c.Count), c.Percent) << c.Hint;
    EXPECT_EQ(MasteryLevel(c.Count), c.Level) << c.Hint;
    EXPECT_EQ(MasteryHint(c.Count), c.Hint);
  }
}

// Chapter 3 has two cells, {10,5,2} and {5,5,1}, which sum to 15 total, 10 tried and 3 right, so
// 20 %. Chapters 4 (2 of 10), 6 (2 of 10) and 8 (1 of 5) also sit at 20 %, and chapter 1 at 90 %.
// Chapter 5 is fully right, and chapters 2 and 7 were never tried.
TEST(StudyPlan, WeakestChaptersAreTriedOnesLowestFirstAndUnopenedOnesApart) {
  TMasteryCellArr cells;
  const struct {
    int Cpt;
    TMasteryCount Count;
  } rows[] = {{1, {10, 10, 9}}, {2, {10, 0, 0}}, {3, {10, 5, 2}}, {3, {5, 5, 1}},  // 3: 3 of 15
              {4, {10, 10, 2}}, {5, {4, 4, 4}},  {6, {10, 2, 2}}, {7, {6, 0, 0}}, {8, {5, 5, 1}}};
  for (const auto& r : rows) cells.push_back({1, r.Cpt, 1, "科目", "第" + IntToStr(r.Cpt) + "章", "单选题", r.Count});
  // Nine cells fold into eight chapters because ChaptersOf merges the two cells of chapter 3. The
  // merged chapter keeps its place at index 2.
  const std::vector<TChapterMastery> chapters = ChaptersOf(cells);
  ASSERT_EQ(chapters.size(), 8u);
  EXPECT_EQ(chapters[2].Count.Total, 15);
  std::string weakest, unopened;
  // 4 and 3 and 6 and 8 lie at 20 %: the chapters' order decides.
  for (const auto& c : WeakestChapters(chapters, 5)) weakest += IntToStr(c.CptID) + " ";
  for (const auto& c : UnopenedChapters(chapters)) unopened += IntToStr(c.CptID) + " ";
  EXPECT_EQ(weakest, "3 4 6 8 1 ");
  EXPECT_EQ(unopened, "2 7 ");
  // An empty chapter list gives an empty weakest list.
  EXPECT_TRUE(WeakestChapters({}, 5).empty());
  // Chapter 5 has every question right: however long the list, it is not weak.
  weakest.clear();
  // Asking for 20 still gives five. Chapter 5 (all right) and the untried chapters 2 and 7 never
  // enter the weakest list.
  for (const auto& c : WeakestChapters(chapters, 20)) weakest += IntToStr(c.CptID) + " ";
  EXPECT_EQ(weakest, "3 4 6 8 1 ");
}

// In these cases WeakestEmptyText depends only on whether any chapter was tried. It returns its
// text even when the weakest list is not empty, as in the last two cases. The list itself counts
// as weak a chapter with untried questions ({10,6,6}, 60 %) or one with a wrong answer ({4,4,3}).
TEST(StudyPlan, WhatTheEmptyWeakestListSays) {
  const struct {
    const char* What;
    std::vector<TMasteryCount> Chapters;
    size_t Weakest;
    const char* Empty;
  } cases[] = {
      {"nothing tried", {{10, 0, 0}, {5, 0, 0}}, 0, "还没有做过任何章节。"},
      {"every tried chapter right throughout",
       {{10, 10, 10}, {5, 0, 0}},
       0,
       "暂无薄弱章节：做过的章节，每道题最近一次都答对了。"},
      // Right on every question tried, but some never tried: not yet mastered.
      {"tried chapter with untried questions", {{10, 6, 6}}, 1, "暂无薄弱章节：做过的章节，每道题最近一次都答对了。"},
      {"one right throughout, one wrong",
       {{4, 4, 4}, {4, 4, 3}},
       1,
       "暂无薄弱章节：做过的章节，每道题最近一次都答对了。"},
  };
  for (const auto& c : cases) {
    std::vector<TChapterMastery> chapters;
    for (size_t i = 0; i < c.Chapters.size(); ++i)
      chapters.push_back({1, static_cast<int>(i + 1), "科目", "章", c.Chapters[i]});
    EXPECT_EQ(WeakestChapters(chapters, 5).size(), c.Weakest) << c.What;
    EXPECT_EQ(WeakestEmptyText(chapters), c.Empty) << c.What;
  }
}

// TPlanInput reads as today, the exam date (0 for none), the new questions left, the wrong ones
// left and the reviews due today. For example, 100 new over 30 days is ceil(3.33) = 4 a day. Wrong
// per day is the larger of the spread, ceil(5/30) = 1, and the 3 due reviews. In the backlog case,
// 450 wrong over 60 days spreads to 8, while the 400 due are capped at 30, so 30 wins. Over 5 days
// the spread is 90, which beats the cap.
TEST(StudyPlan, DailyQuota) {
  const struct {
    const char* What;
    TPlanInput In;
    TPlanStatus Status;
    int Days, New, Wrong;
    const char* Caption;
  } cases[] = {
      {"no exam date", {Today, 0, 100, 5, 3}, psNoExamDate, 0, 0, 0, "今日计划：请先设定考试日期"},
      {"exam date passed", {Today, Day(-1), 100, 5, 3}, psExamPassed, 0, 0, 0, "今日计划：考试日期已过，请重新设定"},
      {"exam today", {Today, Day(0), 100, 5, 3}, psExamToday, 0, 0, 0, "今日计划：今天考试，祝你顺利"},
      {"nothing left", {Today, Day(30), 0, 0, 0}, psDone, 30, 0, 0, "今日计划：新题 0，错题 0"},
      // 100 new over 30 days: 4 a day (rounded up); 5 wrong spread: 1 a day,
      // but 3 reviews are due today.
      {"spread and due first", {Today, Day(30), 100, 5, 3}, psPlanned, 30, 4, 3, "今日计划：新题 4，错题 3"},
      {"wrong spread beats due", {Today, Day(2), 7, 9, 1}, psPlanned, 2, 4, 5, "今日计划：新题 4，错题 5"},
      {"last day before the exam", {Today, Day(1), 33, 2, 0}, psPlanned, 1, 33, 2, "今日计划：新题 33，错题 2"},
      {"only reviews", {Today, Day(10), 0, 0, 2}, psPlanned, 10, 0, 2, "今日计划：新题 0，错题 2"},
      // After a pause: 400 reviews due, at most 30 of them planned today,
      // unless the wrong questions need more.
      {"a backlog of reviews", {Today, Day(60), 120, 450, 400}, psPlanned, 60, 2, 30, "今日计划：新题 2，错题 30"},
      {"spread beats the capped backlog",
       {Today, Day(5), 0, 450, 400},
       psPlanned,
       5,
       0,
       90,
       "今日计划：新题 0，错题 90"},
  };
  // The three statuses without a future exam give 0 days and 0 counts. "nothing left" still counts
  // its 30 days.
  for (const auto& c : cases) {
    const TDailyQuota q = DailyQuota(c.In);
    EXPECT_EQ(q.Status, c.Status) << c.What;
    EXPECT_EQ(q.DaysLeft, c.Days) << c.What;
    EXPECT_EQ(q.NewPerDay, c.New) << c.What;
    EXPECT_EQ(q.WrongPerDay, c.Wrong) << c.What;
    EXPECT_EQ(PlanCaption(q), c.Caption) << c.What;
  }
  // The line under the main page's heading "今日计划".
  EXPECT_EQ(PlanDetail(DailyQuota({Today, 0, 100, 5, 3})), "请先设定考试日期");
  // PlanDetail is the caption's text after "今日计划：", for a missing date as for a plan.
  EXPECT_EQ(PlanDetail(DailyQuota({Today, Day(30), 100, 5, 3})), "新题 4，错题 3");
}

// ParseExamDate returns an empty message on success. It accepts "-", "/" or 年月日 as separators and
// trims the spaces around the text. Empty text gives 0, which clears the date. The range runs from
// today to exactly five years on: 2031-03-10 passes, while 2031-03-11 and yesterday do not. An
// impossible day such as February 30 gets its own message, which quotes the text.
TEST(StudyPlan, ExamDateAndTargetFields) {
  const struct {
    const char* Text;
    const char* Message;
    TDateTime Date;
  } cases[] = {
      {"2026-05-20", "", EncodeDate(2026, 5, 20)},
      {" 2026/5/2 ", "", EncodeDate(2026, 5, 2)},
      {"2026年6月1日", "", EncodeDate(2026, 6, 1)},
      {"2026-03-10", "", EncodeDate(2026, 3, 10)},  // today
      {"", "", 0},                                  // clears the date
      {"2031-03-10", "", EncodeDate(2031, 3, 10)},
      {"2031-03-11", "考试日期不能晚于五年以后。", -1},
      {"2026-03-09", "考试日期不能早于今天。", -1},
      {"2026-02-30", "2026-02-30 不是日历上的日期，请检查月份和日子。", -1},
      {"明年五月", "考试日期请按“年-月-日”填写，例如 2026-06-18。", -1},
      {"20-05-2026", "考试日期请按“年-月-日”填写，例如 2026-06-18。", -1},
      {"2026-5-20-1", "考试日期请按“年-月-日”填写，例如 2026-06-18。", -1},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows that a rejected text leaves the date untouched.
    TDateTime date = -1;
    EXPECT_EQ(ParseExamDate(c.Text, Today, date), c.Message) << c.Text;
    EXPECT_EQ(date, c.Date) << c.Text;
  }
  // A target must be an integer from 1 to 100, with spaces around it allowed. On failure the rate
  // keeps its -1.
  const struct {
    const char* Text;
    bool Ok;
  } targets[] = {{"60", true},   {" 100 ", true}, {"1", true}, {"0", false},
                 {"101", false}, {"六十", false}, {"", false}};
  for (const auto& t : targets) {
    int rate = -1;
    EXPECT_EQ(ParseTargetRate(t.Text, rate).empty(), t.Ok) << t.Text;
    EXPECT_EQ(rate, t.Ok ? StrToInt(Trim(t.Text)) : -1) << t.Text;
  }
}

// A TProgressDay holds a date, the questions tried so far and the right ones among them. Coverage
// is tried over the bank's 100 (40 on the last day). Accuracy is right over tried: 5 of 10 is 50
// and 28 of 40 is 70.
TEST(StudyPlan, LinesAndTheirProjection) {
  // Coverage starts at 0 the day before the first test.
  const std::vector<TProgressDay> days = {{Day(-4), 10, 5}, {Day(-2), 30, 15}, {Day(-1), 40, 28}};
  const std::vector<TLinePoint> coverage = CoverageLine(days, 100);
  ASSERT_EQ(coverage.size(), 4u);
  EXPECT_EQ(coverage[0].X, Day(-5));
  EXPECT_EQ(coverage[0].Y, 0);
  EXPECT_EQ(coverage[3].Y, 40);
  const std::vector<TLinePoint> accuracy = AccuracyLine(days);
  EXPECT_EQ(accuracy[0].Y, 50);
  EXPECT_EQ(accuracy[2].Y, 70);

  // ProjectLine carries the fitted line from the last point to the exam date, clamped to 0..100,
  // and reaching the target exactly counts. In the noisy case, x runs 0..3 with mean 1.5 and y
  // runs 10, 30, 20, 40 with mean 25. The sum of products, 40, over the sum of squares, 5, gives a
  // slope of 8, so two days on from (3, 40) gives 56, above 50. The projection is invalid with no
  // points, no exam date or an exam before the last point.
  const struct {
    const char* What;
    std::vector<TLinePoint> Points;
    TDateTime Exam;
    double Target;
    bool Valid;
    double To;
    bool Reaches;
  } cases[] = {
      {"straight line of 10 a day", {{0, 0}, {1, 10}, {2, 20}}, 6, 60, true, 60, true},
      {"misses the target", {{0, 0}, {1, 10}, {2, 20}}, 5, 60, true, 50, false},
      {"held at 100", {{0, 0}, {1, 50}}, 10, 100, true, 100, true},
      {"held at 0", {{0, 80}, {1, 40}}, 10, 50, true, 0, false},
      {"one point stays flat", {{3, 55}}, 9, 60, true, 55, false},
      {"no history", {}, 9, 60, false, 0, false},
      {"no exam date", {{0, 0}, {1, 10}}, 0, 60, false, 0, false},
      {"exam before the last point", {{0, 0}, {5, 10}}, 4, 60, false, 0, false},
      // The slope is the least-squares one, from the last point on.
      {"noisy", {{0, 10}, {1, 30}, {2, 20}, {3, 40}}, 5, 50, true, 40 + 2 * 8, true},
  };
  for (const auto& c : cases) {
    const TProjection p = ProjectLine(c.Points, c.Exam, c.Target);
    EXPECT_EQ(p.Valid, c.Valid) << c.What;
    if (!c.Valid) continue;
    EXPECT_NEAR(p.To.Y, c.To, 1e-9) << c.What;
    EXPECT_EQ(p.To.X, c.Exam) << c.What;
    EXPECT_EQ(p.Reaches, c.Reaches) << c.What;
  }
}

// slow gives coverage 10 then 20 % and accuracy 80 then 50 %. Count {100,20,10} leaves 80 untried
// and needs 50 more right answers for 60 of 100. With the exam 9 days away that is ceil(80/9) = 9
// new and ceil(50/9) = 6 right a day. With 3 days it is 27 and 17, and coverage only reaches 20 %
// plus 4 days at 10 %, which is 60 %. With no history, 100 over 20 days gives 5 and 60 over 20
// gives 3.
TEST(StudyPlan, ForecastNotes) {
  const std::vector<TProgressDay> slow = {{Day(-2), 10, 8}, {Day(-1), 20, 10}};
  const struct {
    const char* What;
    std::vector<TProgressDay> Days;
    TMasteryCount Count;
    TDateTime Exam;
    TPlanStatus Status;
    int NewNeeded, RightNeeded;
    std::vector<std::string> Notes;
  } cases[] = {
      {"no exam date",
       slow,
       {100, 20, 10},
       0,
       psNoExamDate,
       0,
       0,
       {"设定考试日期后，这里会预测到考试那天能做到哪一步。"}},
      {"exam passed",
       slow,
       {100, 20, 10},
       Day(-3),
       psExamPassed,
       0,
       0,
       {"考试日期已过。设定下一次考试的日期，就能重新预测。"}},
      {"exam today", slow, {100, 20, 10}, Day(0), psExamToday, 0, 0, {"今天就是考试日，祝你考试顺利！"}},
      {"nothing left",
       slow,
       {100, 100, 100},
       Day(9),
       psDone,
       0,
       0,
       {"全部试题都已做过，最近一次都答对了。考试前保持复习即可。"}},
      {"no history yet",
       {},
       {100, 0, 0},
       Day(20),
       psPlanned,
       5,
       3,
       {"还没有做题记录，无法预测走势。", "离考试还有20天：每天做5道新题，就能在考试前做完全部100道试题。"}},
      // Coverage 0, 10, 20 % over three days: 10 a day reaches 100 % in 8
      // more days; accuracy falls from 80 to 50 %: held at 0.
      {"coverage reached, accuracy missed",
       slow,
       {100, 20, 10},
       Day(9),
       psPlanned,
       9,
       6,
       {"覆盖率：按目前的速度，考试前能做完全部100道试题。",
        "正确率：按目前的走势，考试时约0%，达不到目标60%；每天要多答对6道题（新题或错题）才能达到。"}},
      {"coverage missed",
       slow,
       {100, 20, 10},
       Day(3),
       psPlanned,
       27,
       17,
       {"覆盖率：按目前的速度，考试时约做过60%的试题；每天做27道新题才能做完。",
        "正确率：按目前的走势，考试时约0%，达不到目标60%；每天要多答对17道题（新题或错题）才能达到。"}},
  };
  for (const auto& c : cases) {
    // The target accuracy passed here is 60 %.
    const TForecast f = MakeForecast(c.Days, c.Count, Today, c.Exam, 60);
    EXPECT_EQ(f.Status, c.Status) << c.What;
    EXPECT_EQ(f.NewNeededPerDay, c.NewNeeded) << c.What;
    EXPECT_EQ(f.RightNeededPerDay, c.RightNeeded) << c.What;
    EXPECT_EQ(f.Notes, c.Notes) << c.What;
  }
}

// Replies go through SaveTest, and each question's latest reply decides: question 1 wrong then
// right, 2 right, 3 wrong. So chapter 1's single-answer cell is 2 of 2 and its true/false cell 0
// of 1. Chapter 1 as a whole is weak at 2 of 3, and chapter 2 is unopened. Dates come from Date(),
// so the exam set to tomorrow below lies in the allowed range on any day the test runs.
TEST(StudyPlan, PagesOnABankAfterTwoTests) {
  // Chapter 1: questions 1, 2 (single answer) and 3 (true/false); chapter 2: 4.
  const char* A = "== 1\nQ: 题\nA: 甲\nB: 乙\nAnswer: A\n\n";
  const char* P = "== 7\nQ: 判断\nA: 对\nB: 错\nAnswer: A\n\n";
  TFixtureBank bank({{"chapters/c1.txt", std::string(A) + A + P}, {"chapters/c2.txt", A}});
  auto save = [](TDateTime When, const TTestUserReplyArr& Replies) {
    TTestHistoryRec rec;
    rec.Caption = "模拟考试";
    rec.TestKind = tkSimulateExam;
    rec.ReplyStartTime = rec.ReplyEndTime = When;
    // ReplyDate keeps only the calendar day of the noon time above.
    rec.ReplyDate = std::floor(When);
    TDealTest().SaveTest(rec, Replies);
  };
  const TDateTime today = Date();
  save(today - 2 + 0.5,
       {{1, NoChildTable, 0, "A", "B", 1, 1, 0, false, "B"}, {2, NoChildTable, 0, "A", "A", 1, 1, 1, true, "A"}});
  save(today - 1 + 0.5,
       {{1, NoChildTable, 0, "A", "A", 1, 1, 1, true, "A"}, {3, NoChildTable, 0, "A", "B", 7, 1, 0, false, "B"}});

  TfrmAnalyse form;
  form.FormCreate();
  TAnalyseStudy& s = form.Study;
  s.Load();
  ASSERT_EQ(s.Cells.size(), 3u);
  EXPECT_EQ(MasteryHint(s.Cells[0].Count), "共2题：已做2题，答对2题，未做0题，掌握100%");
  EXPECT_EQ(MasteryHint(s.Cells[1].Count), "共1题：已做1题，答对0题，未做0题，掌握0%");
  EXPECT_EQ(s.Cells[2].Chapter, "第2章");
  ASSERT_EQ(s.Weakest.size(), 1u);
  ASSERT_EQ(s.Unopened.size(), 1u);
  EXPECT_EQ(s.Chapters[static_cast<size_t>(s.Unopened[0])].CptID, 2);
  ASSERT_EQ(s.Forecast.Accuracy.size(), 2u);
  EXPECT_DOUBLE_EQ(s.Forecast.Accuracy[0].Y, 50);         // 1 wrong, 2 right
  EXPECT_DOUBLE_EQ(s.Forecast.Accuracy[1].Y, 200.0 / 3);  // 1 now right, 3 wrong
  EXPECT_DOUBLE_EQ(s.Forecast.Coverage.back().Y, 75);     // 3 of 4
  EXPECT_EQ(s.Quota.Status, psNoExamDate);

  // A bad date changes nothing; a good one plans 1 new and 1 wrong a day.
  EXPECT_EQ(AbortMessage([&] { s.SavePlan("2026-13-01", "60"); }), "2026-13-01 不是日历上的日期，请检查月份和日子。");
  // Reading the plan back still gives no exam date, so the rejected text saved nothing.
  EXPECT_EQ(TExamPlan().Read().ExamDate, 0);
  EXPECT_EQ(AbortMessage([&] { s.SavePlan(FormatDateText(today + 1), "abc"); }), "目标正确率请填写1到100之间的整数。");
  // An empty abort message means SavePlan went through. With the exam tomorrow, one new question
  // (4) and one wrong one (3) over one day give 1 and 1. This holds both on the form's quota and
  // on the quota read back from the stored plan.
  EXPECT_EQ(AbortMessage([&] { s.SavePlan(FormatDateText(today + 1), "80"); }), "");
  EXPECT_EQ(TExamPlan().Read().TargetRate, 80);
  EXPECT_EQ(PlanCaption(s.Quota), "今日计划：新题 1，错题 1");
  EXPECT_EQ(PlanCaption(ReadTodayQuota(today)), "今日计划：新题 1，错题 1");

  // The cell of chapter 1's single-answer questions is mastered; the
  // true/false cell gives its one question; today's mix gives 4 and 3.
  EXPECT_EQ(AbortMessage([&] { s.PractiseCell(0); }), TAnalyseStudy::CellMastered);
  auto test = s.PractiseCell(1);
  ASSERT_TRUE(test);
  EXPECT_EQ(test->CurrentTest.TestKind, tkStudyPlan);
  // Named as what it is, with its place: in the history, the window and the
  // page alike.
  EXPECT_EQ(test->CurrentTest.Caption, "掌握练习：第1章·PDTEST型题");
  EXPECT_EQ(test->Caption, "掌握练习：第1章·PDTEST型题");
  EXPECT_NE(test->WebBrowser1.DocumentText.find("掌握练习：第1章·PDTEST型题"), std::string::npos);
  EXPECT_STREQ(test->CloseQuestionText(), TfrmTest::PracticeCloseQuestion);
  // The mix lists the new question 4 before the wrong question 3.
  const TFavTestArr mix = TodayPlanTests(1, 1, today);
  ASSERT_EQ(mix.size(), 2u);
  EXPECT_EQ(mix[0].AllTestID, 4);
  EXPECT_EQ(mix[1].AllTestID, 3);
  test = s.PractiseToday();
  ASSERT_TRUE(test);
  EXPECT_EQ(test->CurrentTest.Caption, TodayPlanCaption);
  EXPECT_EQ(test->Caption, TodayPlanCaption);
  // A whole chapter's practice caption names only the chapter, with no style after "·".
  EXPECT_EQ(s.PractiseChapter(s.Unopened[0])->CurrentTest.Caption, "掌握练习：第2章");
}
