// clsReviewSchedule: FSRS-6 — the forgetting curve, the state after each
// answer, intervals and the retained test (formulas in the header).
#include "answer/clsReviewSchedule.h"

#include <algorithm>
#include <cmath>

// The weights are indexed w0..w20 as in the header's formulas; FsrsFirst takes w[G−1] as the first
// stability, so the first four entries serve grades 1 to 4.
const TFsrsWeights FsrsDefaultWeights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                         0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                         1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

namespace {

// The date part of a moment; every day difference below subtracts two such values, so t is always
// a whole number of days.
TDateTime DayOf(TDateTime When) { return std::floor(When); }

// A grade outside 1..4 goes to the nearest end: 0 becomes Again, 7 becomes Easy.
int GradeIn(int Grade) { return std::clamp(Grade, static_cast<int>(fgAgain), static_cast<int>(fgEasy)); }

double DifficultyIn(double D) { return std::clamp(D, 1.0, 10.0); }

double StabilityIn(double S) { return std::clamp(S, FsrsMinStability, FsrsMaxStability); }

// F of the curve: the factor that puts R(S, S) at 0.9 whatever the decay w20.
double CurveFactor(const TFsrsWeights& W) { return std::pow(0.9, -1.0 / W[20]) - 1.0; }

// D0(G) before its clamp: the mean-reversion target needs it unclamped.
double RawInitialDifficulty(int Grade, const TFsrsWeights& W) { return W[4] - std::exp(W[5] * (Grade - 1)) + 1.0; }

// With the defaults, Good (3) gives delta 0, so only the pull toward D0(4) acts. Again (1) gives
// delta 2·w6 ≈ 6.04, scaled by (10−D)/9, so a question already at D = 10 gains nothing.
double NextDifficulty(double D, int Grade, const TFsrsWeights& W) {
  const double delta = -W[6] * (Grade - 3);
  const double damped = D + delta * (10.0 - D) / 9.0;
  return DifficultyIn(W[7] * RawInitialDifficulty(fgEasy, W) + (1.0 - W[7]) * damped);
}

// R is the recall the question had when it was answered. The Hard and Easy factors never apply to
// notebook answers, because FsrsGradeOf only gives 1 or 3.
double RecallStability(double D, double S, double R, int Grade, const TFsrsWeights& W) {
  const double hard = Grade == fgHard ? W[15] : 1.0;
  const double easy = Grade == fgEasy ? W[16] : 1.0;
  return S *
         (std::exp(W[8]) * (11.0 - D) * std::pow(S, -W[9]) * (std::exp(W[10] * (1.0 - R)) - 1.0) * hard * easy + 1.0);
}

// The min keeps a lapse from raising stability, even when a low R would make the formula exceed S.
double LapseStability(double D, double S, double R, const TFsrsWeights& W) {
  const double s = W[11] * std::pow(D, -W[12]) * (std::pow(S + 1.0, W[13]) - 1.0) * std::exp(W[14] * (1.0 - R));
  return std::min(s, S);
}

// With the defaults, Again on the same day at S = 1 gives a factor of about e^(0.5425·(−1.9088)) ≈
// 0.36.
double SameDayStability(double S, int Grade, const TFsrsWeights& W) {
  double factor = std::exp(W[17] * (Grade - 3 + W[18])) * std::pow(S, -W[19]);
  // A right answer on the same day never makes the memory weaker.
  if (Grade >= fgGood) factor = std::max(factor, 1.0);
  return S * factor;
}

}  // namespace

// A stability of 0 or below marks the empty state, and returning early also avoids dividing by it.
double FsrsRetrievability(double Days, double Stability, const TFsrsWeights& W) {
  if (Stability <= 0) return 0;
  if (Days <= 0) return 1;
  return std::pow(1.0 + CurveFactor(W) * Days / Stability, -W[20]);
}

// The retention clamp keeps r^(−1/w20) finite. At retention 0.9 and S = 5, days comes to 5 up to
// rounding, and ceil(5 − 1e-9) keeps it at 5. At S = 0.001 the result is lifted to 1.
int FsrsInterval(double Stability, double Retention, const TFsrsWeights& W) {
  const double r = std::clamp(Retention, 0.01, 0.99);
  const double days = StabilityIn(Stability) / CurveFactor(W) * (std::pow(r, -1.0 / W[20]) - 1.0);
  // I(0.9, S) is S itself: a rounding error above a whole number must not
  // add a day.
  const double whole = std::ceil(days - 1e-9);
  return static_cast<int>(std::clamp(whole, 1.0, static_cast<double>(FsrsMaxIntervalDays)));
}

TFsrsState FsrsFirst(int Grade, TDateTime When, const TFsrsWeights& W) {
  const int g = GradeIn(Grade);
  TFsrsState s;
  s.Difficulty = DifficultyIn(RawInitialDifficulty(g, W));
  s.Stability = StabilityIn(W[g - 1]);
  s.LastDay = DayOf(When);
  s.Reviews = 1;
  return s;
}

// A days value below 1 also covers an answer dated before LastDay. Only the later-day branch moves
// LastDay, while difficulty, Reviews and an Again's Lapses change in both branches.
TFsrsState FsrsReview(const TFsrsState& State, int Grade, TDateTime When, const TFsrsWeights& W) {
  if (State.Reviews <= 0) return FsrsFirst(Grade, When, W);
  const int g = GradeIn(Grade);
  const double d = DifficultyIn(State.Difficulty);
  const double s = StabilityIn(State.Stability);
  const double days = DayOf(When) - State.LastDay;
  TFsrsState next = State;
  if (days < 1) {
    next.Stability = StabilityIn(SameDayStability(s, g, W));
  } else {
    const double r = FsrsRetrievability(days, s, W);
    next.Stability = StabilityIn(g == fgAgain ? LapseStability(d, s, r, W) : RecallStability(d, s, r, g, W));
    next.LastDay = DayOf(When);
  }
  next.Difficulty = NextDifficulty(d, g, W);
  ++next.Reviews;
  if (g == fgAgain) ++next.Lapses;
  return next;
}

// Starting from the empty state sends the first answer through FsrsFirst.
TFsrsState ReplayFsrs(const std::vector<TFsrsAnswer>& Answers, const TFsrsWeights& W) {
  TFsrsState s;
  for (const TFsrsAnswer& a : Answers) s = FsrsReview(s, FsrsGradeOf(a.Right), a.When, W);
  return s;
}

double PredictedRecall(const TFsrsState& State, TDateTime Day, const TFsrsWeights& W) {
  if (State.Reviews <= 0) return 0;
  return FsrsRetrievability(DayOf(Day) - State.LastDay, State.Stability, W);
}

// Example: if the last answer was on day N with S = 5 at retention 0.9, the review is due on day N
// + 5.
TDateTime FsrsDueDay(const TFsrsState& State, double Retention, const TFsrsWeights& W) {
  if (State.Reviews <= 0) return 0;
  return State.LastDay + FsrsInterval(State.Stability, Retention, W);
}

bool IsRetained(const TFsrsState& State, TDateTime Today, std::optional<TDateTime> ExamDay, double Retention,
                const TFsrsWeights& W) {
  if (State.Reviews <= 0) return false;
  const TDateTime today = DayOf(Today);
  // An exam day earlier than today falls back to the 30-day horizon, as if no exam were set.
  const TDateTime day = ExamDay && DayOf(*ExamDay) >= today ? DayOf(*ExamDay) : today + FsrsHorizonDaysWithoutExam;
  return PredictedRecall(State, day, W) >= Retention;
}
