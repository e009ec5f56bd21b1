// ufrmAnalyse: the progress analysis window "统计分析（正确率曲线）" — one tab
// per subject the learner has answered (and "全部试题"), the list of saved days
// with their rate of points won plus the overall average, and the line of the
// daily rates with its title. Reads the history and reply log; writes nothing.
// The entry "OpenAnalysis" of the web layer (browser/apiAnalyse) opens it.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "shell/prg.h"
#include "shell/ufrmBaseModalForm.h"
#include "windows/ufrmAnalyse_Study.h"

/// The rate of points won, in percent: 100 × UserScore / Score. A day or a
/// choice without points to win (Score 0) rates 0, so that a test made only of
/// unscored questions neither breaks the list nor sends the line off the chart.
double RightRatePercent(double UserScore, double Score);

/// The overall rate of Rates in percent, weighted by points (all days' points
/// won over all days' points), not a mean of the daily rates; 0 when there are
/// no points at all (no saved test).
double RightRateAverage(const TTestRightRateArr& Rates);

/// A rate as the list shows it: "%2.2f" followed by "%" ("75.00%").
std::string FormatRightRate(double Percent);

/// The chart's title: Name + "(平均" + Average as "%2.2f" + "%)".
std::string AnalyseChartTitle(const std::string& Name, double Average);

/// A page of the window: its tab's caption and the window's caption while
/// it is shown. The line of daily rates comes first, as the window opens.
struct TAnalysePage {
  const char* Id;
  const char* Tab;
  const char* Window;
};
inline constexpr TAnalysePage AnalysePages[] = {
    {"rate", "正确率曲线", "统计分析（正确率曲线）"},
    {"mastery", "掌握图", "统计分析（掌握图）"},
    {"weak", "薄弱章节", "统计分析（薄弱章节）"},
    {"plan", "考试计划", "统计分析（考试计划）"},
};

/// One point of the line: X the day (a date value), Y its rate in percent.
struct TChartPoint {
  double X = 0;
  double Y = 0;
};

/// The text of one row of lvRightRate: its caption and its one sub-item.
struct TRightRateItem {
  std::string Caption;
  std::string SubItem;
};

class TfrmAnalyse : public TfrmBaseModalForm {
 public:
  TfrmAnalyse();
  const char* ClassName() const override { return "TfrmAnalyse"; }

  static constexpr const char* WindowCaption = AnalysePages[0].Window;
  static constexpr const char* btnCancelCaption = "关闭";  // btnOK is hidden
  static constexpr const char* AverageCaption = "平均";
  static constexpr const char* DateColumn = "答题日期";
  static constexpr int DateColumnWidth = 80;
  static constexpr const char* RateColumn = "正确率";
  static constexpr int RateColumnWidth = 55;
  static constexpr int lvRightRateWidth = 141;
  static constexpr int Panel2BorderWidth = 5;
  static constexpr const char* AxisLabelFormat = "00.##%";
  static constexpr TColor GridBandColor = 15329769;  // alternating with white

  /// Fills the tabs, shows every saved test ("全部试题") and titles the chart.
  void FormCreate();
  /// Shows the subject of tab TabIndex (0: all questions). An index outside
  /// the tabs is a programming error of the caller.
  void tbcSubjectChange(int TabIndex);

  /// The subject tabs: "全部试题" (SbjID -1), then each answered subject.
  void LoadSubjectTabs();
  /// Reads the daily sums of SbjID (-1: every test) and shows them.
  void LoadRates(int SbjID);
  /// Shows daily sums: the average, the rows of the list (none selected) and
  /// the line, whose points are kept in ascending order of the day.
  void ShowRates(const TTestRightRateArr& ARates);

  /// Row Index of lvRightRate: a day with its rate, or the last row, the
  /// average. Index must lie below lvRightRateCount.
  TRightRateItem lvRightRateData(int Index) const;

  // Controls.
  TTestSubjectArr Subjects;  // tab i of tbcSubject
  int tbcSubjectTabIndex = 0;
  int lvRightRateCount = 1;       // days + 1: the last row is the average
  int lvRightRateItemIndex = -1;  // no row selected
  std::string Chart1Title;
  std::vector<TChartPoint> Series1;

  // What is shown.
  TTestRightRateArr Rates;  // in the order the database gave them
  double Average = 0;

  /// The pages beside the line: mastery map, weakest chapters, exam plan;
  /// read when one of them is first shown (Study.Loaded).
  TAnalyseStudy Study;
};
