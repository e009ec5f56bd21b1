// ReviewScheduleBench: the notebook's two review schedules — the Leitner
// boxes of clsWrongBook and FSRS-6 of clsReviewSchedule — on simulated
// learners, for the same number of reviews. It reports how many of the
// notebook's questions each leaves recalled on the exam day; it never fails.
//
// The simulated learner is a memory model of its own, not FSRS's: each
// question has a true difficulty d (0 easy .. 1 hard) and a true stability S
// (days until recall falls to 90 %). Recall t days after the last answer is
// p = 1/(1 + t/(9·S)), steeper than FSRS-6's curve, so the scheduler works
// with a model that does not match the learner, as it will in use. An answer
// is right with probability p. A right answer multiplies S by
// 1 + (4 − 2.5·d)·√((1 − p)/0.1)·S^(−0.1): a recall that was hard (p low)
// strengthens the memory more than one that was easy, and with p near 1 it
// gains almost nothing. A wrong answer drops S to 0.3·(1 − 0.5·d)·S, at least
// a quarter of a day. Every question enters the notebook with a mistake on its
// first day (true S from 0.3 to 1.5 days by its difficulty); first days are
// spread over the weeks before the exam.
//
// Both schedules get the same reviews per day: Leitner first, reviewing what
// is due (longest overdue first) up to the daily budget; FSRS then reviews
// exactly as many that day — what is due by its interval for 90 % retention,
// lowest predicted recall first, and when fewer are due, the next lowest
// recall. A third figure shows FSRS reviewing only what it finds due.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "answer/clsReviewSchedule.h"
#include "answer/clsWrongBook.h"

namespace {

const TDateTime BaseDay = 46000;  // any day: only differences matter
const int Questions = 2000;
const int FirstDays = 50;  // questions first met on days 0 .. FirstDays-1
const int ExamDay = 60;
const int Seeds = 5;

// A small generator of its own, so every platform draws the same numbers.
class TRandom {
 public:
  explicit TRandom(uint64_t Seed) : State(Seed * 0x9E3779B97F4A7C15ull + 1) {}
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  uint64_t Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t State;
};

struct TTrueMemory {
  double Difficulty = 0;
  double Stability = 0;
  int LastDay = 0;
};

double TrueRecall(const TTrueMemory& M, int Day) { return 1.0 / (1.0 + (Day - M.LastDay) / (9.0 * M.Stability)); }

// One answer on Day: drawn from the true curve; the memory changes with it.
bool Answer(TTrueMemory& M, int Day, TRandom& Rng) {
  const double p = TrueRecall(M, Day);
  const bool right = Rng.Uniform() < p;
  if (right) M.Stability *= 1.0 + (4.0 - 2.5 * M.Difficulty) * std::sqrt((1.0 - p) / 0.1) * std::pow(M.Stability, -0.1);
  else
    M.Stability = std::max(0.25, 0.3 * (1.0 - 0.5 * M.Difficulty) * M.Stability);
  M.LastDay = Day;
  return right;
}

struct TLearner {
  std::vector<TTrueMemory> Memory;
  std::vector<int> FirstDay;
};

TLearner MakeLearner(uint64_t Seed) {
  TRandom rng(Seed);
  TLearner l;
  for (int i = 0; i < Questions; ++i) {
    TTrueMemory m;
    m.Difficulty = rng.Uniform();
    m.Stability = 0.3 + 1.2 * (1.0 - m.Difficulty);
    m.LastDay = static_cast<int>(rng.Uniform() * FirstDays);
    l.Memory.push_back(m);
    l.FirstDay.push_back(m.LastDay);
  }
  return l;
}

double RecallOnExam(const std::vector<TTrueMemory>& Memory) {
  double sum = 0;
  for (const TTrueMemory& m : Memory) sum += TrueRecall(m, ExamDay);
  return sum / Memory.size();
}

struct TRun {
  double Recall = 0;  // share recalled on the exam day, 0..1
  long Reviews = 0;
  std::vector<int> PerDay;
};

TRun RunLeitner(TLearner L, int Budget, uint64_t Seed) {
  TRandom rng(Seed ^ 0xA5A5);
  std::vector<TWrongBookState> state(Questions);
  int history = 0;
  for (int i = 0; i < Questions; ++i) {
    state[i].AllTestID = i + 1;
    state[i] = ApplyOutcome(state[i], {++history, BaseDay + L.FirstDay[i] + 0.5, false});
  }
  TRun run;
  for (int day = 0; day < ExamDay; ++day) {
    std::vector<int> due;
    for (int i = 0; i < Questions; ++i)
      if (L.FirstDay[i] < day && state[i].DueDate <= BaseDay + day) due.push_back(i);
    std::stable_sort(due.begin(), due.end(), [&](int a, int b) {
      if (state[a].DueDate != state[b].DueDate) return state[a].DueDate < state[b].DueDate;
      return state[a].Box < state[b].Box;
    });
    if (static_cast<int>(due.size()) > Budget) due.resize(Budget);
    for (int i : due) {
      const bool right = Answer(L.Memory[i], day, rng);
      state[i] = ApplyOutcome(state[i], {++history, BaseDay + day + 0.5, right});
    }
    run.PerDay.push_back(static_cast<int>(due.size()));
    run.Reviews += due.size();
  }
  run.Recall = RecallOnExam(L.Memory);
  return run;
}

// PerDay: the reviews to do each day (filled up past what is due); empty:
// only what is due, up to Budget.
TRun RunFsrs(TLearner L, int Budget, const std::vector<int>& PerDay, uint64_t Seed) {
  TRandom rng(Seed ^ 0xA5A5);
  std::vector<TFsrsState> state(Questions);
  for (int i = 0; i < Questions; ++i) state[i] = FsrsFirst(fgAgain, BaseDay + L.FirstDay[i] + 0.5);
  TRun run;
  for (int day = 0; day < ExamDay; ++day) {
    const TDateTime today = BaseDay + day;
    struct TCandidate {
      int Index;
      bool Due;
      double Recall;
    };
    std::vector<TCandidate> candidates;
    for (int i = 0; i < Questions; ++i)
      if (L.FirstDay[i] < day)
        candidates.push_back({i, FsrsDueDay(state[i]) <= today, PredictedRecall(state[i], today)});
    std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
      if (a.Due != b.Due) return a.Due;
      return a.Recall < b.Recall;
    });
    size_t count = 0;
    if (PerDay.empty()) {
      while (count < candidates.size() && candidates[count].Due) ++count;
      count = std::min(count, static_cast<size_t>(Budget));
    } else {
      count = std::min(candidates.size(), static_cast<size_t>(PerDay[day]));
    }
    for (size_t k = 0; k < count; ++k) {
      const int i = candidates[k].Index;
      const bool right = Answer(L.Memory[i], day, rng);
      state[i] = FsrsReview(state[i], FsrsGradeOf(right), today + 0.5);
    }
    run.Reviews += count;
  }
  run.Recall = RecallOnExam(L.Memory);
  return run;
}

std::string Grouped(long N) {
  std::string digits = std::to_string(N), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace

int main() {
  // A budget below the new mistakes of a day cannot review each of them even
  // once: both schedules fall behind alike there.
  std::printf(
      "Review schedules on simulated learners: %d questions entering the notebook with a mistake over %d days "
      "(%d a day), exam on day %d, %d learners averaged\n",
      Questions, FirstDays, Questions / FirstDays, ExamDay, Seeds);
  for (int budget : {20, 40, 80, 160}) {
    double leitner = 0, fsrs = 0, fsrsDue = 0;
    long reviews = 0, fsrsReviews = 0, dueReviews = 0;
    for (uint64_t seed = 1; seed <= Seeds; ++seed) {
      const TLearner learner = MakeLearner(seed);
      const TRun l = RunLeitner(learner, budget, seed);
      const TRun f = RunFsrs(learner, budget, l.PerDay, seed);
      const TRun d = RunFsrs(learner, budget, {}, seed);
      leitner += l.Recall / Seeds;
      fsrs += f.Recall / Seeds;
      fsrsDue += d.Recall / Seeds;
      reviews += l.Reviews;
      fsrsReviews += f.Reviews;
      dueReviews += d.Reviews;
    }
    std::printf(
        "budget %3d/day: FSRS %.1f %% vs Leitner %.1f %% recalled on exam day, %+.1f points, reviews %s each%s"
        " (FSRS on what is due only: %.1f %%, %s reviews)\n",
        budget, 100 * fsrs, 100 * leitner, 100 * (fsrs - leitner), Grouped(reviews / Seeds).c_str(),
        fsrsReviews == reviews ? "" : " [counts differ]", 100 * fsrsDue, Grouped(dueReviews / Seeds).c_str());
  }
  return 0;
}
