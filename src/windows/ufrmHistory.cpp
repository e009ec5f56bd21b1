// ufrmHistory: the history browser's loads, its rows and the re-show of a
// past test.
#include "windows/ufrmHistory.h"
#include "windows/ufrmWrongBook.h"

#include <algorithm>
#include <cassert>

#include "answer/clsTestHistory.h"
#include "shell/prg.h"
#include "testbuild/clsCreateTest_History.h"

THistoryRowRange HistoryRowRange(int Total, int First, int Count) {
  if (Total <= 0 || Count <= 0) return {};
  const int begin = std::clamp(First, 0, Total);
  // Count may be huge (a view asking for "the rest"): no overflow.
  const long long end = std::min<long long>(static_cast<long long>(std::max(First, 0)) + Count, Total);
  return {begin, static_cast<int>(std::max<long long>(end, begin))};
}

TTestHistoryRec HistoryReShowRec(const TTestHistoryRec& Past) {
  TTestHistoryRec rec;
  rec.Caption = Past.Caption;
  rec.CptID = Past.CptID;
  rec.TestKind = Past.TestKind;
  // The id the store read back: 0 when there was no such test.
  rec.OldHistoryID = Past.HistoryID;
  return rec;
}

TfrmHistory::TfrmHistory() {
  Caption = WindowCaption;
  // Room for every column: the score and the time of day follow the first six.
  ClientWidth = 950;
  ClientHeight = 420;
}

void TfrmHistory::FormCreate() { ShowAllHistory(); }

void TfrmHistory::Replace(TTestHistory_ShowArr NewList) {
  List = std::move(NewList);
  ++ListVersion;
  // The rows moved under the selection: it would point at another test.
  lvHistorySelected = -1;
}

void TfrmHistory::ShowAllHistory() {
  TTestHistory_ShowArr list;
  {
    TTestHistory history;
    history.ListAllHistory(list);
  }
  Replace(std::move(list));
}

void TfrmHistory::ShowTodayHistory() { ShowTodayHistory(Date()); }

void TfrmHistory::ShowTodayHistory(TDateTime Today) {
  TTestHistory_ShowArr list;
  {
    TTestHistory history;
    history.ListHistoryOfDay(Today, list);
  }
  Replace(std::move(list));
}

void TfrmHistory::FindHistory(const THistory_FindOptionRec& Option) {
  TTestHistory_ShowArr list;
  {
    TTestHistory history;
    history.ListFoundHistory(Option, list);
  }
  Replace(std::move(list));
}

THistoryListItem TfrmHistory::lvHistoryData(int Index) const {
  assert(Index >= 0 && Index < Count() && "ufrmHistory: row asked for outside the list");
  const TTestHistory_ShowRec& r = List[static_cast<size_t>(Index)];
  return {r.HistoryID, r.Caption, {r.TestNum, r.Speed, r.RightRate, r.UseTime, r.ReplyDate, r.ScoreText, r.EndTime}, 0};
}

void TfrmHistory::lvHistoryChange(int Selected) {
  lvHistorySelected = Selected >= 0 && Selected < Count() ? Selected : -1;
  btnShowTestEnabled = true;
}

std::shared_ptr<TfrmTest> TfrmHistory::btnShowTestClick() {
  const int id = lvHistorySelected >= 0 && lvHistorySelected < Count()
                     ? List[static_cast<size_t>(lvHistorySelected)].HistoryID
                     : -1;
  return ShowHistoryTest(id);
}

std::shared_ptr<TfrmTest> TfrmHistory::btnRetakeWrongClick() {
  if (lvHistorySelected < 0 || lvHistorySelected >= Count()) ShowInfoAndAbort(NoRowMessage);
  return RetakeWrongOfTest(List[static_cast<size_t>(lvHistorySelected)].HistoryID);
}

std::shared_ptr<TfrmTest_Review> TfrmHistory::btnReviewClick() {
  if (lvHistorySelected < 0 || lvHistorySelected >= Count()) ShowInfoAndAbort(NoRowMessage);
  return ShowTestReview(List[static_cast<size_t>(lvHistorySelected)].HistoryID);
}

std::shared_ptr<TfrmTest> TfrmHistory::ShowHistoryTest(int HistoryID) {
  const std::string page = TCreateTest_History().CreateTest(HistoryID);
  TTestHistoryRec past;
  {
    TTestHistory history;
    history.ReadHistory(HistoryID, past);
  }
  return ShowTestModal(page, HistoryReShowRec(past), false);
}
