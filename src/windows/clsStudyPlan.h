// clsStudyPlan: where the learner stands and what is left before the exam —
// mastery per subject, chapter and question style (the share of questions
// right at their last attempt), the weakest chapters, the daily quota to the
// exam date, and the straight-line forecast of coverage and accuracy. The
// rules are pure functions; the readers below them take their figures from
// the bank (AllTest's marks, the reply log, the notebook).
#pragma once

#include <string>
#include <vector>

#include "shell/prg.h"
#include "testbuild/clsCreateTest_FavTest.h"

// ---------------------------------------------------------------------------
// Rules, free of the database
// ---------------------------------------------------------------------------

/// The questions of one set (a cell, a chapter, the bank) and how far the
/// learner has got with them. Answered: tried at least once; Right: right at
/// their last attempt (Right <= Answered <= Total).
struct TMasteryCount {
  int Total = 0;
  int Answered = 0;
  int Right = 0;
  int Untried() const { return Total - Answered; }
  TMasteryCount& operator+=(const TMasteryCount& O) {
    Total += O.Total, Answered += O.Answered, Right += O.Right;
    return *this;
  }
};

/// Mastery in percent: the share of all the set's questions right at their
/// last attempt (an untried question is not mastered); 0 for an empty set.
double MasteryPercent(const TMasteryCount& Count);
/// The colour band of a set: 0 nothing tried yet, then by mastery
/// 1 below 40 %, 2 below 70 %, 3 below 90 %, 4 from 90 %.
int MasteryLevel(const TMasteryCount& Count);
/// The band's name for the legend and the hints ("未做", "薄弱", "一般", "良好", "熟练").
const char* MasteryLevelName(int Level);
/// "共20题：已做12题，答对9题，未做8题，掌握45%".
std::string MasteryHint(const TMasteryCount& Count);
/// "45%" (rounded to a whole percent).
std::string PercentText(double Percent);

/// One cell of the mastery map: the questions of one style in one chapter.
struct TMasteryCell {
  int SbjID = 0, CptID = 0, StyleID = 0;
  std::string Subject, Chapter, Style;
  TMasteryCount Count;
};
using TMasteryCellArr = std::vector<TMasteryCell>;

/// One chapter with its cells summed.
struct TChapterMastery {
  int SbjID = 0, CptID = 0;
  std::string Subject, Chapter;
  TMasteryCount Count;
};
/// The chapters of Cells in the order of their first cell.
std::vector<TChapterMastery> ChaptersOf(const TMasteryCellArr& Cells);
/// Up to Limit tried chapters (Answered > 0) with the lowest mastery, lowest
/// first; equal mastery keeps the chapters' order. A chapter whose every
/// question is right at its last attempt (100 %) is not weak and is left out.
std::vector<TChapterMastery> WeakestChapters(const std::vector<TChapterMastery>& Chapters, size_t Limit);
/// What the weakest list says when it is empty: "还没有做过任何章节。" when no
/// chapter was tried, else that every tried chapter is right throughout.
std::string WeakestEmptyText(const std::vector<TChapterMastery>& Chapters);
/// The chapters none of whose questions has been tried, in order.
std::vector<TChapterMastery> UnopenedChapters(const std::vector<TChapterMastery>& Chapters);

/// Where the plan to the exam stands.
enum TPlanStatus {
  psNoExamDate,  // no date set: nothing to spread
  psExamPassed,  // the date lies before today
  psExamToday,   // the exam is today: nothing more is planned
  psDone,        // every question tried, none wrong, no review due
  psPlanned,     // a quota for today
};

/// What is left to do.
struct TPlanInput {
  TDateTime Today = 0;
  TDateTime ExamDate = 0;  // 0: none set
  int Untried = 0;         // questions never tried
  int Wrong = 0;           // questions wrong at their last attempt
  int DueReview = 0;       // entries of the notebook due today
};
struct TDailyQuota {
  TPlanStatus Status = psNoExamDate;
  int DaysLeft = 0;  // study days before the exam day (today included)
  int NewPerDay = 0;
  int WrongPerDay = 0;
};
/// The most reviews of the notebook a day's plan takes on: after a pause the
/// reviews due pile up, and a day's plan of hundreds of them would be
/// abandoned rather than done; the rest stay due in the notebook.
constexpr int MaxPlannedReviews = 30;
/// Today's quota: with D = ExamDate - Today study days left (the exam day
/// itself is none), new questions ceil(Untried / D) and wrong ones the
/// larger of today's due reviews (at most MaxPlannedReviews) and
/// ceil(Wrong / D): the reviews due come first, and the wrong questions are
/// spread so that none is left at the exam. Only psPlanned has a quota; the
/// others give 0 and 0.
TDailyQuota DailyQuota(const TPlanInput& In);
/// The main page's line: "今日计划：新题 N，错题 M" when planned or done, or
/// what stands in the way ("今日计划：请先设定考试日期" ...).
std::string PlanCaption(const TDailyQuota& Quota);
/// PlanCaption without its "今日计划：": the line under "今日计划" on the main page.
std::string PlanDetail(const TDailyQuota& Quota);

/// The learner's exam date from its field: "yyyy-mm-dd" (also "yyyy/m/d" or
/// "yyyy年m月d日", blanks around allowed), a real day from Today on and at
/// most five years ahead. Returns "" and sets Date, or the message to show;
/// an empty text clears the date (Date 0).
std::string ParseExamDate(const std::string& Text, TDateTime Today, TDateTime& Date);
/// The target rate: a whole number 1..100. Returns "" and sets Rate, or the message.
std::string ParseTargetRate(const std::string& Text, int& Rate);

/// The figures of one day on which tests were saved, at its end: questions
/// tried so far and those of them right at their last attempt.
struct TProgressDay {
  TDateTime Day = 0;
  int Answered = 0;
  int Right = 0;
};
struct TLinePoint {
  double X = 0;  // a day
  double Y = 0;  // percent
};
/// Coverage per day (tried / Total, percent) starting with 0 on the day
/// before the first, since nothing had been tried before it; empty without
/// days or questions.
std::vector<TLinePoint> CoverageLine(const std::vector<TProgressDay>& Days, int Total);
/// Accuracy per day (right / tried, percent).
std::vector<TLinePoint> AccuracyLine(const std::vector<TProgressDay>& Days);
/// The least-squares slope of Points in percent per day; 0 with fewer than
/// two points or when all lie on one day.
double LineSlope(const std::vector<TLinePoint>& Points);

/// The forecast of one line: from its last point on with its slope, to the
/// exam date, held within 0..100 %.
struct TProjection {
  bool Valid = false;  // a line and an exam date after its last point
  TLinePoint From, To;
  bool Reaches = false;  // To.Y reaches the target
};
TProjection ProjectLine(const std::vector<TLinePoint>& Points, TDateTime ExamDate, double Target);

/// The whole forecast as the window shows it.
struct TForecast {
  TPlanStatus Status = psNoExamDate;  // as DailyQuota's for the same figures
  bool NoHistory = true;
  std::vector<TLinePoint> Coverage, Accuracy;
  TProjection CoverageAhead, AccuracyAhead;
  int NewNeededPerDay = 0;         // new questions a day to try them all by the exam
  int RightNeededPerDay = 0;       // more right answers a day to reach the target
  std::vector<std::string> Notes;  // what the learner reads under the chart
};
/// Count: the bank now; Days: the history; TargetRate in percent.
TForecast MakeForecast(const std::vector<TProgressDay>& Days, const TMasteryCount& Count, TDateTime Today,
                       TDateTime ExamDate, int TargetRate);

// ---------------------------------------------------------------------------
// Readers of the bank
// ---------------------------------------------------------------------------

/// Every subject x chapter x style that has questions, by subject, chapter
/// and style order, with the marks of AllTest. Throws ESQLiteException.
TMasteryCellArr ReadMasteryCells();
/// Per day with saved tests, the questions tried by its end and those right
/// at their last attempt (a question of several replies, a group, is right
/// when more than 49 % of its points were won, as its mark on AllTest).
std::vector<TProgressDay> ReadProgressDays();
/// Questions wrong at their last attempt.
int ReadWrongCount();

/// The questions to practise in one cell (StyleID > 0), a chapter (StyleID
/// 0) or a subject (CptID 0): those not right at their last attempt, in the
/// bank's order.
TFavTestArr NotMasteredTests(int SbjID, int CptID, int StyleID);
/// Today's mix: NewCount untried questions in the bank's order, then
/// WrongCount questions to redo — the notebook's due entries first, then
/// other questions wrong at their last attempt.
TFavTestArr TodayPlanTests(int NewCount, int WrongCount, TDateTime Today);
