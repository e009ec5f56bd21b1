// ufrmTest_Star: where the starred list reads, unmarks and builds its test.
#include "windows/ufrmTest_Star.h"

#include "answer/ufrmTestStar.h"
#include "testbuild/clsCreateTest_StarTest.h"
#include "testbuild/clsTestAllTest.h"

const TMarkedListTexts TfrmTest_Star::StarTexts = {
    StarTestCaption,          "lvStarTest",   "btnUnStar", "取消星级", "请选择试题，再取消星级。",
    "是否要取消此题的星级？", "已经取消星级", tkStar};

TfrmTest_Star::TfrmTest_Star() { Caption = StarTexts.Caption; }

// These overrides are what the TfrmMarkedList base calls: the subject tabs, the per-subject count,
// a page of rows, unmarking and building the test all go to the star data.
TTestSubjectArr TfrmTest_Star::ReadSubjectTabs() { return TTestAllTest().GetStarSubjects(); }

int TfrmTest_Star::CountMarked(int SbjID) { return TTestAllTest().CountStarTests(SbjID); }

TFavTestArr TfrmTest_Star::ReadMarkedPage(int Page, int SbjID) {
  TTestAllTest allTest;
  TFavTestArr rows = allTest.GetStarTestPage(Page, TestListPageSize, SbjID);
  std::vector<int> ids;
  ids.reserve(rows.size());
  for (const TFavTestRec& r : rows) ids.push_back(r.AllTestID);
  // stars_ is rebuilt for each page read, so it holds levels only for the rows just read, keyed by
  // AllTestID.
  stars_.clear();
  // A row whose ID GetMarks does not return gets no level, and RowLevel shows "" for it.
  for (const auto& [id, marks] : allTest.GetMarks(ids)) stars_[id] = marks.Star;
  return rows;
}

void TfrmTest_Star::Unmark(int AllTestID) {
  TTestAllTest().SetStar(AllTestID, 0);
  // The level is set to 0 rather than erased. The row keeps showing StarLevelText(0) until the
  // next page is read.
  stars_[AllTestID] = 0;
}

std::vector<TTestListColumn> TfrmTest_Star::Columns() const {
  std::vector<TTestListColumn> columns = TfrmMarkedList::Columns();
  // The level column is appended after the base list's columns, and RowLevel fills it.
  columns.push_back({LevelColumnCaption, LevelColumnWidth, "level"});
  return columns;
}

std::string TfrmTest_Star::RowLevel(int Index) const {
  // An index outside Tests gives an empty cell.
  if (Index < 0 || Index >= static_cast<int>(Tests.size())) return "";
  const auto it = stars_.find(Tests[static_cast<size_t>(Index)].AllTestID);
  return it == stars_.end() ? "" : StarLevelText(it->second);
}

std::string TfrmTest_Star::CreateTestPage(const TFavTestArr& Rows) { return TCreateTest_StarTest().CreateTest(Rows); }
