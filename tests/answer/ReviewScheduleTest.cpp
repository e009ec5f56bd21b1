// Tests of the FSRS-6 review schedule: the curve and intervals, the state
// after a first answer, a recall, a lapse, a long pause and a same-day answer,
// a replayed history, the clamps, and the retained test. The expected values
// were worked out from the formulas separately (python3, double precision)
// and are written here as literals.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "answer/clsReviewSchedule.h"
#include "shell/prg.h"

namespace {

const TDateTime Day0 = EncodeDate(2026, 3, 2);
const double Tol = 1e-9;

}  // namespace

TEST(ReviewScheduleCurve, RecallIsNinetyPercentAfterOneStability) {
  for (double s : {0.2, 1.0, 2.3065, 37.5, 900.0}) EXPECT_NEAR(FsrsRetrievability(s, s), 0.9, Tol) << "S " << s;
  EXPECT_DOUBLE_EQ(FsrsRetrievability(0, 5), 1.0);
  EXPECT_DOUBLE_EQ(FsrsRetrievability(-3, 5), 1.0);
  EXPECT_DOUBLE_EQ(FsrsRetrievability(3, 0), 0.0);
  // A long pause: S 2.3065 (a first Good answer), 100 days later.
  EXPECT_NEAR(FsrsRetrievability(100, 2.3065), 0.5589067446271925, Tol);
}

TEST(ReviewScheduleCurve, IntervalsAreWholeDaysForTheWantedRetention) {
  const struct {
    double S, Retention;
    int Days;  // I(r, S) rounded up
  } cases[] = {
      {1, 0.8, 4},
      {1, 0.9, 1},
      {1, 0.95, 1},  // 3.316, 1, 0.403
      {10, 0.8, 34},
      {10, 0.9, 10},
      {10, 0.95, 5},  // 33.16, 10, 4.026
      {100, 0.8, 332},
      {100, 0.9, 100},
      {100, 0.95, 41},                    // 331.6, 100, 40.26
      {0.212, 0.9, 1},                    // under a day: the next day
      {36000, 0.5, FsrsMaxIntervalDays},  // capped
      {10, 1.5, 1},                       // retention brought to 0.99
  };
  for (const auto& c : cases) EXPECT_EQ(FsrsInterval(c.S, c.Retention), c.Days) << "S " << c.S << " r " << c.Retention;
}

TEST(ReviewScheduleFirst, StabilityIsTheGradesWeightAndDifficultyItsStart) {
  const struct {
    int Grade;
    double S, D;
  } cases[] = {
      {fgAgain, 0.212, 6.4133}, {fgHard, 1.2931, 5.112170705601055}, {fgGood, 2.3065, 2.118103970459015},
      {fgEasy, 8.2956, 1.0},  // w4 − e^(3·w5) + 1 = −4.77, clamped
      {0, 0.212, 6.4133},     // out of range: Again
      {7, 8.2956, 1.0},       // out of range: Easy
  };
  for (const auto& c : cases) {
    const TFsrsState s = FsrsFirst(c.Grade, Day0 + 0.75);
    EXPECT_NEAR(s.Stability, c.S, Tol) << "grade " << c.Grade;
    EXPECT_NEAR(s.Difficulty, c.D, Tol) << "grade " << c.Grade;
    EXPECT_EQ(s.LastDay, Day0) << "the day, without its time";
    EXPECT_EQ(s.Reviews, 1);
  }
}

TEST(ReviewScheduleReview, EachKindOfAnswerMovesTheStateByTheFormulas) {
  const struct {
    const char* What;
    int FirstGrade;
    int Grade;
    int Day;  // of the second answer, after the first on day 0
    double S, D;
    int LastDay, Lapses;
  } cases[] = {
      {"right two days later", fgGood, fgGood, 2, 10.964332335820703, 2.1112142357853942, 2, 0},
      {"hard two days later", fgGood, fgHard, 2, 7.513320366762571, 4.752858488532556, 2, 0},
      {"easy two days later", fgGood, fgEasy, 2, 18.521754181758595, 1.0, 2, 0},
      {"a lapse five days later", fgGood, fgAgain, 5, 0.6825982499532058, 7.394502741279718, 5, 1},
      {"right after a 100-day pause", fgGood, fgGood, 100, 51.058432921508484, 2.1112142357853942, 100, 0},
      {"same day: right after a mistake", fgAgain, fgGood, 0, 0.24668918777567272, 6.402115069296838, 0, 0},
      {"same day: wrong again", fgAgain, fgAgain, 0, 0.08335671711031603, 8.806304468856837, 0, 1},
      {"same day: right never lowers S", fgGood, fgGood, 0, 2.3065, 2.1112142357853942, 0, 0},
      {"same day: easy after easy", fgEasy, fgEasy, 0, 13.046064691177456, 1.0, 0, 0},
  };
  for (const auto& c : cases) {
    const TFsrsState first = FsrsFirst(c.FirstGrade, Day0 + 0.3);
    const TFsrsState s = FsrsReview(first, c.Grade, Day0 + c.Day + 0.6);
    EXPECT_NEAR(s.Stability, c.S, Tol) << c.What;
    EXPECT_NEAR(s.Difficulty, c.D, Tol) << c.What;
    EXPECT_EQ(s.LastDay, Day0 + c.LastDay) << c.What;
    EXPECT_EQ(s.Lapses, c.Lapses) << c.What;
    EXPECT_EQ(s.Reviews, 2) << c.What;
  }
}

TEST(ReviewScheduleReview, DaysAreCalendarDaysNotHours) {
  // 23:00 and 01:00 the next morning are a day apart; 00:30 and 23:30 of one
  // day are the same day.
  const TFsrsState first = FsrsFirst(fgGood, Day0 + 23.0 / 24);
  EXPECT_EQ(FsrsReview(first, fgGood, Day0 + 1 + 1.0 / 24).LastDay, Day0 + 1);
  const TFsrsState morning = FsrsFirst(fgGood, Day0 + 0.5 / 24);
  EXPECT_NEAR(FsrsReview(morning, fgGood, Day0 + 23.5 / 24).Stability, 2.3065, Tol);
  // Out of order: an answer dated before the last one counts as the same day.
  const TFsrsState late = FsrsFirst(fgGood, Day0 + 5);
  EXPECT_EQ(FsrsReview(late, fgAgain, Day0 + 2).LastDay, Day0 + 5);
  // A state never answered takes the first-answer rule.
  EXPECT_NEAR(FsrsReview(TFsrsState{}, fgHard, Day0).Stability, 1.2931, Tol);
}

TEST(ReviewScheduleReplay, AHistoryOfTheNotebookGivesItsState) {
  // Wrong on day 0, right on days 1 and 3, wrong on day 10, right on day 11.
  const std::vector<TFsrsAnswer> answers = {
      {Day0 + 0.4, false}, {Day0 + 1.4, true}, {Day0 + 3.4, true}, {Day0 + 10.4, false}, {Day0 + 11.4, true}};
  const struct {
    size_t Count;
    double S, D;
    int LastDay;
  } steps[] = {
      {2, 1.8867876195204154, 6.402115069296838, 1},
      {3, 6.269161317502347, 6.3909413235243795, 3},
      {4, 1.0823467727259413, 8.798955323938301, 10},
      {5, 2.278763814117346, 8.785384737911201, 11},
  };
  for (const auto& st : steps) {
    const TFsrsState s = ReplayFsrs({answers.begin(), answers.begin() + st.Count});
    EXPECT_NEAR(s.Stability, st.S, Tol) << st.Count << " answers";
    EXPECT_NEAR(s.Difficulty, st.D, Tol) << st.Count << " answers";
    EXPECT_EQ(s.LastDay, Day0 + st.LastDay) << st.Count << " answers";
  }
  const TFsrsState s = ReplayFsrs(answers);
  EXPECT_EQ(s.Reviews, 5);
  EXPECT_EQ(s.Lapses, 1);
  EXPECT_NEAR(PredictedRecall(s, Day0 + 20.9), 0.783352215223127, Tol);
  EXPECT_EQ(FsrsDueDay(s), Day0 + 11 + 3);  // ceil(2.279)
  EXPECT_EQ(ReplayFsrs({}).Reviews, 0);
}

TEST(ReviewScheduleReplay, DifficultyAndStabilityStayInTheirRanges) {
  std::vector<TFsrsAnswer> wrong;
  for (int day = 0; day < 30; ++day) wrong.push_back({Day0 + day, false});
  const TFsrsState hard = ReplayFsrs(wrong);
  EXPECT_LE(hard.Difficulty, 10.0);
  EXPECT_NEAR(hard.Difficulty, 9.977995708216891, Tol);
  EXPECT_GE(hard.Stability, FsrsMinStability);

  TFsrsState easy = FsrsFirst(fgEasy, Day0);
  for (int i = 1; i < 10; ++i) easy = FsrsReview(easy, fgEasy, Day0 + 100 * i);
  EXPECT_DOUBLE_EQ(easy.Difficulty, 1.0);
  EXPECT_NEAR(easy.Stability, 3570.551741615516, 1e-6);
  for (int i = 10; i < 40; ++i) easy = FsrsReview(easy, fgEasy, Day0 + 100 * i);
  EXPECT_LE(easy.Stability, FsrsMaxStability);

  // A stored difficulty out of range counts as its nearest bound.
  TFsrsState odd = FsrsFirst(fgGood, Day0);
  odd.Difficulty = 14;
  TFsrsState top = odd;
  top.Difficulty = 10;
  EXPECT_DOUBLE_EQ(FsrsReview(odd, fgAgain, Day0 + 3).Difficulty, FsrsReview(top, fgAgain, Day0 + 3).Difficulty);
}

TEST(ReviewScheduleRetained, RecallOnTheExamDayOrThirtyDaysAheadDecides) {
  // S 10.964 on day 2 (Good on days 0 and 2): R is 0.9 about 11 days after.
  const TFsrsState s = FsrsReview(FsrsFirst(fgGood, Day0), fgGood, Day0 + 2);
  const TDateTime today = Day0 + 3;
  const struct {
    const char* What;
    std::optional<TDateTime> Exam;
    double Retention;
    bool Retained;
  } cases[] = {
      {"exam in 9 days: R(10) > 0.9", Day0 + 12, 0.9, true},
      {"exam in 11 days: R(12) < 0.9", Day0 + 14, 0.9, false},
      {"no exam: 30 days ahead, R(31) < 0.9", std::nullopt, 0.9, false},
      {"no exam, a lower aim: R(31) > 0.75", std::nullopt, 0.75, true},
      {"exam passed: 30 days ahead", Day0 + 1, 0.9, false},
      {"exam today", today + 0.8, 0.9, true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRetained(s, today, c.Exam, c.Retention), c.Retained) << c.What;
  EXPECT_FALSE(IsRetained(TFsrsState{}, today, Day0 + 4, 0.5)) << "never answered";
  EXPECT_DOUBLE_EQ(PredictedRecall(TFsrsState{}, today), 0.0);
  EXPECT_EQ(FsrsDueDay(TFsrsState{}), 0);
}
