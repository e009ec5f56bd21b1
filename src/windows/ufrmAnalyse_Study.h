// ufrmAnalyse_Study: the analysis window's pages beside the line of daily
// rates — the mastery map (subjects → chapters × styles), the weakest and
// the unopened chapters, and the exam plan with its daily quota and
// forecast — and the tests they open. Read when a page is first shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "answer/ufrmTest.h"
#include "storage/clsExamPlan.h"
#include "windows/clsStudyPlan.h"

/// Today's quota from the bank: the plan, the untried and wrong questions and
/// the notebook's due entries. Throws ESQLiteException.
TDailyQuota ReadTodayQuota(TDateTime Today);

/// "今日计划" of the main page: today's mix of new and wrong questions as one
/// test (TestKind tkStudyPlan). Aborts with a box when there is nothing to
/// plan for today (exam today, everything done); returns nullptr when the
/// exam date is missing or past, for the caller to open the plan instead.
inline constexpr const char* TodayPlanCaption = "今日计划";
/// A practice of what is not yet mastered: "掌握练习：" and the place, a
/// chapter ("第一章") or a cell of the map ("第一章·单选题"), so that the
/// history tells it from a chapter practice and from another cell.
inline constexpr const char* MasteryPracticeCaption = "掌握练习";
std::string MasteryPracticeCaptionOf(const std::string& Place);
std::shared_ptr<TfrmTest> ShowTodayPlanTest(TDateTime Today);

class TAnalyseStudy {
 public:
  static constexpr const char* ExamToday = "今天就是考试日，不再安排新的练习。祝你考试顺利！";
  static constexpr const char* NothingPlanned = "全部试题都已做过且最近一次都答对了，今天没有要做的题。";
  static constexpr const char* CellMastered = "这里的试题最近一次都答对了，没有需要练习的题。";
  static constexpr const char* PlanSaved = "考试计划已保存。";
  static constexpr int WeakestCount = 5;

  /// Reads everything the pages show. Throws ESQLiteException.
  void Load();
  bool Loaded = false;

  /// Stores the exam date and target from their fields; a bad field aborts
  /// with its message and changes nothing. Reads the pages again.
  void SavePlan(const std::string& DateText, const std::string& TargetText);
  /// A test of the questions not yet mastered of cell Index of Cells, or of
  /// chapter Index of Chapters (the weakest and unopened lists name their
  /// chapters by that index). An index outside is a programming error of the
  /// caller (the web layer refuses it). Aborts with CellMastered when nothing
  /// is left to practise. Captioned MasteryPracticeCaptionOf the place.
  std::shared_ptr<TfrmTest> PractiseCell(int Index);
  std::shared_ptr<TfrmTest> PractiseChapter(int Index);
  /// Today's mix (ShowTodayPlanTest); aborts with the reason when none.
  std::shared_ptr<TfrmTest> PractiseToday();

  // What the pages show.
  TDateTime Today = 0;
  TMasteryCellArr Cells;
  std::vector<TChapterMastery> Chapters;
  std::vector<int> Weakest, Unopened;  // indexes into Chapters
  TMasteryCount Bank;
  TExamPlanRec Plan;
  int DueReview = 0;
  TDailyQuota Quota;
  TForecast Forecast;
};
