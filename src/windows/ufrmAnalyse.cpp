// ufrmAnalyse: the progress analysis window — subject tabs, daily rates,
// their average and the line of the chart.
#include "windows/ufrmAnalyse.h"

#include <algorithm>
#include <cassert>

#include "answer/clsTestReplyLog.h"

double RightRatePercent(double UserScore, double Score) {
  if (Score == 0) return 0;
  return 100 * UserScore / Score;
}

double RightRateAverage(const TTestRightRateArr& Rates) {
  double userScore = 0;
  double score = 0;
  for (const TTestRightRateRec& r : Rates) {
    userScore += r.UserScore;
    score += r.Score;
  }
  return RightRatePercent(userScore, score);
}

std::string FormatRightRate(double Percent) { return Format("%2.2f", Percent) + "%"; }

std::string AnalyseChartTitle(const std::string& Name, double Average) {
  return Name + "(平均" + Format("%2.2f", Average) + "%)";
}

TfrmAnalyse::TfrmAnalyse() {
  Caption = WindowCaption;
  ClientWidth = 640;
  ClientHeight = 318;
}

void TfrmAnalyse::FormCreate() {
  LoadSubjectTabs();
  tbcSubjectTabIndex = 0;
  LoadRates(-1);
  Chart1Title = AnalyseChartTitle(Subjects.front().Subject, Average);
}

void TfrmAnalyse::tbcSubjectChange(int TabIndex) {
  assert(TabIndex >= 0 && TabIndex < static_cast<int>(Subjects.size()) && "no such subject tab");
  tbcSubjectTabIndex = TabIndex;
  // The first tab stands for every test, whatever id the list gives it.
  LoadRates(TabIndex == 0 ? -1 : Subjects[TabIndex].SbjID);
  Chart1Title = AnalyseChartTitle(Subjects[TabIndex].Subject, Average);
}

void TfrmAnalyse::LoadSubjectTabs() {
  TTestReplyLog log;
  log.GetRepliedSubjects(Subjects);
  assert(!Subjects.empty() && "the reader always gives the tab of all questions");
}

void TfrmAnalyse::LoadRates(int SbjID) {
  TTestRightRateArr rates;
  {
    TTestReplyLog log;
    log.GetRightRateSeries(SbjID, rates);
  }
  ShowRates(rates);
}

void TfrmAnalyse::ShowRates(const TTestRightRateArr& ARates) {
  Rates = ARates;
  Average = RightRateAverage(Rates);
  lvRightRateCount = static_cast<int>(Rates.size()) + 1;
  lvRightRateItemIndex = -1;

  Series1.clear();
  for (const TTestRightRateRec& r : Rates) {
    const TChartPoint p{r.ReplyDate, RightRatePercent(r.UserScore, r.Score)};
    // The line runs from the earliest day on, whatever order the rows came in;
    // days of equal date keep the order they were added.
    auto at = std::upper_bound(Series1.begin(), Series1.end(), p,
                               [](const TChartPoint& a, const TChartPoint& b) { return a.X < b.X; });
    Series1.insert(at, p);
  }
}

TRightRateItem TfrmAnalyse::lvRightRateData(int Index) const {
  assert(Index >= 0 && Index < lvRightRateCount && "no such row");
  if (Index == lvRightRateCount - 1) return {AverageCaption, FormatRightRate(Average)};
  const TTestRightRateRec& r = Rates[Index];
  return {FormatDateText(r.ReplyDate), FormatRightRate(RightRatePercent(r.UserScore, r.Score))};
}
