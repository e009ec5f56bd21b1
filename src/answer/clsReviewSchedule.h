// clsReviewSchedule: the memory model behind review days — FSRS-6 (the Free
// Spaced Repetition Scheduler, sixth version of its model, with its 21
// published default weights) as pure functions of a question's answers, free
// of the database. It tells how likely the learner still recalls a question
// on a given day, when to review it so that likelihood stays at a wanted
// retention, and whether it is safe to let it leave the notebook before the
// exam. The notebook's reply log is the only input: ReplayFsrs derives a
// question's state from its answers in order, so nothing new is stored.
//
// The model. A question's memory state is its difficulty D (1 easiest .. 10
// hardest) and its stability S (days after which recall has fallen to 90 %),
// as of the day it was last answered. Answers are graded G: 1 Again (wrong),
// 2 Hard, 3 Good (right), 4 Easy; the notebook knows only wrong and right, so
// it uses Again and Good.
//
//   Forgetting curve, t days after the last answer:
//     R(t, S) = (1 + F·t/S)^(−w20),  F = 0.9^(−1/w20) − 1,
//   a power law whose factor F makes R(S, S) = 0.9 for every S and w20.
//   Interval for a wanted retention r (R solved for t):
//     I(r, S) = S/F · (r^(−1/w20) − 1),  so I(0.9, S) = S.
//   First answer:  S0(G) = w[G−1];  D0(G) = w4 − e^(w5·(G−1)) + 1 in [1, 10].
//   Difficulty after each later answer: ΔD = −w6·(G−3), damped as it nears
//     the top: D' = D + ΔD·(10−D)/9, then drawn slightly back to the
//     difficulty of a first Easy answer: D'' = w7·D0(4) + (1−w7)·D', kept in
//     [1, 10]. The target D0(4) is taken before its clamp (w4 − e^(3·w5) + 1,
//     below 1 with the default weights), as the weights were fitted so.
//   A right answer t ≥ 1 day later, R = R(t, S) the recall it had:
//     S' = S·(e^w8·(11−D)·S^(−w9)·(e^(w10·(1−R)) − 1)·h·k + 1),
//     h = w15 for Hard (else 1), k = w16 for Easy (else 1): the lower R was (the
//     harder the recall), the more the memory gains; hard questions and
//     strong memories gain less.
//   A wrong answer (a lapse) t ≥ 1 day later:
//     S' = min(w11·D^(−w12)·((S+1)^w13 − 1)·e^(w14·(1−R)), S): never more
//     stable than before.
//   An answer on the same day as the last (t < 1):
//     S' = S·e^(w17·(G−3+w18))·S^(−w19), and for G ≥ 3 at least S.
//   Stability stays within [FsrsMinStability, FsrsMaxStability] days.
//
// Days are whole days: an answer's day is the date part of its moment, and t
// is the difference of those days, the unit the weights were fitted in.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "shell/dtTest.h"

/// The grades of an answer.
enum TFsrsGrade { fgAgain = 1, fgHard = 2, fgGood = 3, fgEasy = 4 };

/// The model's weights w0..w20.
using TFsrsWeights = std::array<double, 21>;
/// FSRS-6's published defaults.
extern const TFsrsWeights FsrsDefaultWeights;

/// The retention reviews aim at unless the learner chose another.
constexpr double FsrsDefaultRetention = 0.9;
/// Intervals are whole days from 1 to this (a hundred years).
constexpr int FsrsMaxIntervalDays = 36500;
/// The range stability is kept in, so powers and divisions stay finite.
constexpr double FsrsMinStability = 0.001;
constexpr double FsrsMaxStability = 36500;
/// Without an exam date, a question counts as retained when it is still
/// recalled this many days ahead.
constexpr int FsrsHorizonDaysWithoutExam = 30;

/// One question's memory state.
struct TFsrsState {
  double Difficulty = 0;  // D, 1..10 once answered
  double Stability = 0;   // S in days, > 0 once answered
  TDateTime LastDay = 0;  // the day (date part) of the last answer
  int Reviews = 0;        // answers counted; 0: never answered, no state
  int Lapses = 0;         // wrong answers after the first answer
};

/// R(t, S): recall expected Days after the last answer for stability
/// Stability. Days ≤ 0 gives 1; a Stability ≤ 0 (no state) gives 0.
double FsrsRetrievability(double Days, double Stability, const TFsrsWeights& W = FsrsDefaultWeights);

/// I(Retention, S) rounded up to whole days, at least 1 and at most
/// FsrsMaxIntervalDays. A Retention outside (0, 1) is brought to the nearest
/// of 0.01 and 0.99.
int FsrsInterval(double Stability, double Retention = FsrsDefaultRetention, const TFsrsWeights& W = FsrsDefaultWeights);

/// The state after a first answer with Grade on the day of When (a Grade
/// outside 1..4 is brought to the nearest).
TFsrsState FsrsFirst(int Grade, TDateTime When, const TFsrsWeights& W = FsrsDefaultWeights);

/// The state after one more answer with Grade on the day of When. A state
/// never answered takes FsrsFirst; an answer on the day of the last one — or,
/// out of order, before it — takes the same-day rule and keeps LastDay.
TFsrsState FsrsReview(const TFsrsState& State, int Grade, TDateTime When, const TFsrsWeights& W = FsrsDefaultWeights);

/// The grade of a notebook outcome: right is Good, wrong is Again.
inline int FsrsGradeOf(bool Right) { return Right ? fgGood : fgAgain; }

/// One answer of the reply log.
struct TFsrsAnswer {
  TDateTime When = 0;
  bool Right = false;
};
/// The state the answers leave, taken in the order given (the log's order,
/// oldest first); no answers give the empty state (Reviews 0).
TFsrsState ReplayFsrs(const std::vector<TFsrsAnswer>& Answers, const TFsrsWeights& W = FsrsDefaultWeights);

/// The recall expected on the day of Day (an exam day, say); 0 for a state
/// never answered, 1 on or before the day of the last answer.
double PredictedRecall(const TFsrsState& State, TDateTime Day, const TFsrsWeights& W = FsrsDefaultWeights);

/// The day (no time of day) the next review is due for Retention: the last
/// answer's day plus FsrsInterval; 0 (due at once) for a state never answered.
TDateTime FsrsDueDay(const TFsrsState& State, double Retention = FsrsDefaultRetention,
                     const TFsrsWeights& W = FsrsDefaultWeights);

/// Whether the question may leave the notebook: its recall on ExamDay, or
/// FsrsHorizonDaysWithoutExam days after Today when no exam is set or the
/// exam day has passed, is at least Retention. A state never answered is
/// not retained.
bool IsRetained(const TFsrsState& State, TDateTime Today, std::optional<TDateTime> ExamDay,
                double Retention = FsrsDefaultRetention, const TFsrsWeights& W = FsrsDefaultWeights);
