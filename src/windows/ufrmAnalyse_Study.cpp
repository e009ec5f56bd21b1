// ufrmAnalyse_Study: the mastery map, weakest chapters and exam plan pages.
#include "windows/ufrmAnalyse_Study.h"

#include <cassert>

#include "answer/clsWrongBook.h"
#include "storage/clsLanBs_Main.h"

// Builds a zero-count quota first; only when its status is psDone does it sum the untried
// questions over every mastery cell and add the wrong count and today's due notebook entries for
// the real quota.
TDailyQuota ReadTodayQuota(TDateTime Today) {
  // Held until return, so the readers below share one connection, as in Load.
  TMainDbShare share;
  const TExamPlanRec plan = TExamPlan().Read();
  // Without an exam still ahead there is no quota to count, and the main
  // page need not read every question of the bank to say so.
  const TDailyQuota none = DailyQuota({Today, plan.ExamDate, 0, 0, 0});
  if (none.Status != psDone) return none;
  TMasteryCount bank;
  for (const TMasteryCell& c : ReadMasteryCells()) bank += c.Count;
  return DailyQuota({Today, plan.ExamDate, bank.Untried(), ReadWrongCount(), TWrongBook().CountDue(Today)});
}

std::string MasteryPracticeCaptionOf(const std::string& Place) {
  return std::string(MasteryPracticeCaption) + "：" + Place;
}

std::shared_ptr<TfrmTest> ShowTodayPlanTest(TDateTime Today) {
  const TDailyQuota q = ReadTodayQuota(Today);
  switch (q.Status) {
    case psNoExamDate:
    case psExamPassed: return nullptr;
    case psExamToday: ShowInfoAndAbort(TAnalyseStudy::ExamToday);
    case psDone: ShowInfoAndAbort(TAnalyseStudy::NothingPlanned);
    case psPlanned: break;
  }
  const TFavTestArr tests = TodayPlanTests(q.NewPerDay, q.WrongPerDay, Today);
  // A planned day can still yield no questions, which is reported like a finished bank.
  if (tests.empty()) ShowInfoAndAbort(TAnalyseStudy::NothingPlanned);
  return TfrmTest::ShowNotebookTest(tests, TodayPlanCaption, tkStudyPlan);
}

void TAnalyseStudy::Load() {
  // One connection for every reader below: the file is opened and its schema
  // read once.
  TMainDbShare share;
  Today = Date();
  Cells = ReadMasteryCells();
  Chapters = ChaptersOf(Cells);
  // Load runs again after SavePlan, so the totals and lists are reset first; otherwise Bank would
  // count every question twice and the lists would grow.
  Bank = {};
  for (const TMasteryCell& c : Cells) Bank += c.Count;
  Weakest.clear();
  Unopened.clear();
  // The lists name chapters by their place in Chapters.
  auto indexOf = [this](int CptID) {
    for (size_t i = 0; i < Chapters.size(); ++i)
      if (Chapters[i].CptID == CptID) return static_cast<int>(i);
    return -1;
  };
  // indexOf gives -1 for a chapter not found in Chapters.
  for (const TChapterMastery& c : WeakestChapters(Chapters, WeakestCount)) Weakest.push_back(indexOf(c.CptID));
  for (const TChapterMastery& c : UnopenedChapters(Chapters)) Unopened.push_back(indexOf(c.CptID));
  Plan = TExamPlan().Read();
  // Due notebook entries are only counted when an exam date is set (ExamDate above 0).
  DueReview = Plan.ExamDate > 0 ? TWrongBook().CountDue(Today) : 0;
  // Wrong questions come from the bank already read, Answered minus Right: 40 answered with 31
  // right gives 9.
  Quota = DailyQuota({Today, Plan.ExamDate, Bank.Untried(), Bank.Answered - Bank.Right, DueReview});
  Forecast = MakeForecast(ReadProgressDays(), Bank, Today, Plan.ExamDate, Plan.TargetRate);
  Loaded = true;
}

void TAnalyseStudy::SavePlan(const std::string& DateText, const std::string& TargetText) {
  TExamPlanRec plan;
  // The date is checked first and the target only if the date passed, so only the first refusal is
  // shown and nothing is written.
  std::string refused = ParseExamDate(DateText, Date(), plan.ExamDate);
  if (refused.empty()) refused = ParseTargetRate(TargetText, plan.TargetRate);
  if (!refused.empty()) ShowInfoAndAbort(refused);
  TExamPlan().Write(plan);
  // Reloading gives Quota and Forecast the new date and target.
  Load();
}

std::shared_ptr<TfrmTest> TAnalyseStudy::PractiseCell(int Index) {
  assert(Index >= 0 && Index < static_cast<int>(Cells.size()) && "no such cell");
  const TMasteryCell& c = Cells[static_cast<size_t>(Index)];
  const TFavTestArr tests = NotMasteredTests(c.SbjID, c.CptID, c.StyleID);
  if (tests.empty()) ShowInfoAndAbort(CellMastered);
  return TfrmTest::ShowNotebookTest(tests, MasteryPracticeCaptionOf(c.Chapter + "·" + c.Style), tkStudyPlan);
}

std::shared_ptr<TfrmTest> TAnalyseStudy::PractiseChapter(int Index) {
  assert(Index >= 0 && Index < static_cast<int>(Chapters.size()) && "no such chapter");
  const TChapterMastery& c = Chapters[static_cast<size_t>(Index)];
  // Style 0 here, where PractiseCell passes the cell's own style.
  const TFavTestArr tests = NotMasteredTests(c.SbjID, c.CptID, 0);
  if (tests.empty()) ShowInfoAndAbort(CellMastered);
  return TfrmTest::ShowNotebookTest(tests, MasteryPracticeCaptionOf(c.Chapter), tkStudyPlan);
}

std::shared_ptr<TfrmTest> TAnalyseStudy::PractiseToday() {
  auto test = ShowTodayPlanTest(Date());
  // Only psNoExamDate and psExamPassed return nullptr; the message is chosen from the Quota read
  // by the last Load, not from the fresh one.
  if (!test)
    ShowInfoAndAbort(Quota.Status == psExamPassed ? "考试日期已过，请先设定新的考试日期。" : "请先设定考试日期。");
  return test;
}
