// ufrmHistory: the history browser "温故知新" — the list of past tests (all,
// today's, or those of a search), newest first, supplied row by row, and
// showing a past test again as a new test with the same questions. Writes
// nothing itself; the re-shown test saves its own history row.
#pragma once

#include <memory>
#include <string>

#include "answer/ufrmTest.h"
#include "answer/ufrmTest_Review.h"
#include "shell/dtTest.h"
#include "shell/ufrmBaseForm.h"

/// One column of lvHistory.
struct THistoryColumn {
  const char* Caption;
  int Width;  // pixels
};
/// The six columns the list always had, then the score and the time of day of the
/// submission, so that the tests of one day tell apart. The date, no longer
/// last, gets the width its text takes in the window's font.
inline constexpr int HistoryColumnCount = 8;
inline constexpr THistoryColumn HistoryColumns[HistoryColumnCount] = {
    {"标题", 350},    {"答题数量", 70},  {"答题速度", 70}, {"正确率", 70},
    {"答题耗时", 70}, {"答题日期", 110}, {"得分", 100},    {"交卷时间", 70}};

/// What lvHistoryData gives for one row: the item caption, the sub-items in
/// column order (HistoryColumnCount - 1 of them) and the picture of
/// TreeImageList.
struct THistoryListItem {
  int HistoryID = 0;
  std::string Caption;
  TArrString SubItems;
  int ImageIndex = 0;
};

/// The rows First .. First+Count-1 that exist in a list of Total rows, as
/// [Begin, End). A range outside the list is empty (Begin == End).
struct THistoryRowRange {
  int Begin = 0;
  int End = 0;
};
THistoryRowRange HistoryRowRange(int Total, int First, int Count);

/// The record of a past test shown again, from what the history store read
/// of it (Past; left empty when there was no such test): its caption,
/// chapter and kind, OldHistoryID = its HistoryID; everything else empty.
TTestHistoryRec HistoryReShowRec(const TTestHistoryRec& Past);

class TfrmHistory : public TfrmBaseForm {
 public:
  TfrmHistory();
  const char* ClassName() const override { return "TfrmHistory"; }

  static constexpr const char* WindowCaption = "温故知新";
  static constexpr const char* btnAllCaption = "显示全部";
  static constexpr const char* btnTodayCaption = "只显示今天";
  static constexpr const char* btnFindCaption = "查询...";
  static constexpr const char* btnShowTestCaption = "显示试题";
  static constexpr const char* btnRetakeWrongCaption = "错题重做";
  static constexpr const char* btnReviewCaption = "查看作答";
  static constexpr const char* NoRowMessage = "请先选择一次测试。";
  static constexpr const char* btnCancelCaption = "关闭";
  static constexpr int Panel1Height = 34;
  /// Shown over an empty list, so that an empty day or search reads as such.
  static constexpr const char* EmptyListText = "没有可显示的测试记录";

  /// The base step, then every past test.
  void FormCreate();

  /// Each load replaces the whole list (an empty result empties it) and the
  /// selection goes; btnShowTest keeps its state.
  void ShowAllHistory();
  void ShowTodayHistory();
  void ShowTodayHistory(TDateTime Today);
  /// The list of a search the dialog returned with OK.
  void FindHistory(const THistory_FindOptionRec& Option);

  /// Row Index of the list (0 <= Index < Count()).
  THistoryListItem lvHistoryData(int Index) const;
  int Count() const { return static_cast<int>(List.size()); }
  /// The selection changed (-1: none): btnShowTest becomes enabled and stays so.
  void lvHistoryChange(int Selected);
  /// "显示试题" or a double click: shows the selected test again, or with no
  /// row selected the history id -1 (a page without questions).
  std::shared_ptr<TfrmTest> btnShowTestClick();
  /// Builds the page of the past test HistoryID and shows it in a new modal
  /// test window (copy menu not allowed). The list is not reloaded after.
  std::shared_ptr<TfrmTest> ShowHistoryTest(int HistoryID);
  /// "错题重做": the selected test's questions still in the notebook as a new
  /// test (RetakeWrongOfTest); aborts with NoRowMessage without a selected row.
  std::shared_ptr<TfrmTest> btnRetakeWrongClick();
  /// "查看作答": the selected test as it was marked, read only, in a new
  /// review window (ShowTestReview); aborts with NoRowMessage without a
  /// selected row, and with the review's box when the test has no replies.
  std::shared_ptr<TfrmTest_Review> btnReviewClick();

  TTestHistory_ShowArr List;   // the rows shown, newest first
  int lvHistorySelected = -1;  // the selected row, -1 none
  bool btnShowTestEnabled = false;
  int ListVersion = 0;  // counts the loads: rows of an older list are stale

 private:
  void Replace(TTestHistory_ShowArr NewList);
};
