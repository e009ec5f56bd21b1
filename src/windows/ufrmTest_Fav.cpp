// ufrmTest_Fav: paging of the question lists, the marked-question list and
// the favourites window.
#include "windows/ufrmTest_Fav.h"

#include <utility>

#include "shell/prg.h"
#include "testbuild/clsCreateTest_FavTest.h"
#include "testbuild/clsTestAllTest.h"

// --- Paging rules ------------------------------------------------------------

int TestListPageCount(int Total, int PageSize) {
  if (Total <= 0 || PageSize <= 0) return 0;
  // For example, 120 rows of 50 give 2 full pages plus 1 for the remaining 20, so 3; 100 rows give
  // exactly 2.
  return Total / PageSize + (Total % PageSize != 0 ? 1 : 0);
}

std::string PageInfoCaption(int Page, int Pages) { return Format("当前第%d/%d页", Page, Pages); }

TPagingButtons PagingButtonsOf(int Page, int Pages) {
  TPagingButtons b;
  // On page 1 of 1 all four buttons are off but OK stays on. With 0 pages OK is off as well.
  b.First = b.Pre = Page > 1;
  b.Next = b.Last = Page < Pages;
  b.OK = Pages > 0;
  return b;
}

// The answer is derived from PagingButtonsOf, so a button gives a page only when the bar would
// enable it. For example, "last" on page 3 of 3 gives 0.
int PageOfPagingButton(int Tag, int Page, int PageCount) {
  const TPagingButtons b = PagingButtonsOf(Page, PageCount);
  switch (Tag) {
    case ptFirstPage: return b.First ? 1 : 0;
    case ptPrePage: return b.Pre ? Page - 1 : 0;
    case ptNextPage: return b.Next ? Page + 1 : 0;
    case ptLastPage: return b.Last ? PageCount : 0;
    default: return 0;
  }
}

std::string TestListRowCaption(const TFavTestRec& Row) { return " " + IntToStr(Row.No); }

// --- TfrmTestList ------------------------------------------------------------

TfrmTestList::TfrmTestList() {
  ClientWidth = 776;
  ClientHeight = 440;
}

TTestListRow TfrmTestList::RowData(int Index) const {
  // Rows come from Tests, the current page only, so Index is relative to the page and not to the
  // whole list.
  if (Index < 0 || Index >= static_cast<int>(Tests.size())) return {};
  const TFavTestRec& r = Tests[static_cast<size_t>(Index)];
  return {TestListRowCaption(r), r.Title, r.Style, RowLevel(Index)};
}

std::vector<TTestListColumn> TfrmTestList::Columns() const {
  return {{ColumnCaptions[0], ColumnWidths[0], "caption"},
          {ColumnCaptions[1], ColumnWidths[1], "title"},
          {ColumnCaptions[2], ColumnWidths[2], "style"}};
}

void TfrmTestList::ShowRows(TFavTestArr Rows, int Page, int Total) {
  Tests = std::move(Rows);
  // Any old selection would point at a row of the previous page, so it is dropped with the rows.
  ItemIndex = -1;
  const int pages = TestListPageCount(Total);
  lblPageInfoCaption = PageInfoCaption(Page, pages);
  Buttons = PagingButtonsOf(Page, pages);
  PageCount = pages;
}

void TfrmTestList::ShowPageTest(const std::string& PageText, const char* TestCaption, TTestKind Kind,
                                bool CopyAllowed) {
  TTestHistoryRec rec;
  rec.Caption = TestCaption;
  rec.CptID = NoChapterID;
  rec.OldHistoryID = NoHistoryID;
  rec.TestKind = Kind;
  TestWindow = ShowTestModal(PageText, rec, CopyAllowed);
}

// --- TfrmMarkedList ----------------------------------------------------------

void TfrmMarkedList::FormCreate() {
  LoadSubjectTabs();
  // The rows are shown before CurrentPage and CurrentSbjID are set; ShowPage takes its page and
  // subject as arguments, so it does not read them.
  ShowPage(1, -1);
  CurrentPage = 1;
  CurrentSbjID = -1;
  tbcSubjectTabIndex = 0;
}

void TfrmMarkedList::LoadSubjectTabs() {
  Subjects = ReadSubjectTabs();
  // The tab index is reset because the old index may not exist in the new list.
  tbcSubjectTabIndex = 0;
}

void TfrmMarkedList::ShowPage(int Page, int SbjID) {
  TFavTestArr rows = ReadMarkedPage(Page, SbjID);
  ShowRows(std::move(rows), Page, CountMarked(SbjID));
}

void TfrmMarkedList::tbcSubjectChange(int TabIndex) {
  if (TabIndex < 0 || TabIndex >= static_cast<int>(Subjects.size())) return;
  tbcSubjectTabIndex = TabIndex;
  CurrentSbjID = Subjects[static_cast<size_t>(TabIndex)].SbjID;
  // A new subject always starts again on page 1, since the old page number may be past its page
  // count.
  ShowPage(1, CurrentSbjID);
  CurrentPage = 1;
}

void TfrmMarkedList::btnLastPageClick(int Tag) {
  // Every paging button comes here and is told apart by its Tag, not only the last-page one.
  const int page = PageOfPagingButton(Tag, CurrentPage, PageCount);
  if (page < 1) return;
  CurrentPage = page;
  ShowPage(CurrentPage, CurrentSbjID);
}

void TfrmMarkedList::ListChange(int Index) {
  ItemIndex = Index >= 0 && Index < static_cast<int>(Tests.size()) ? Index : -1;
  // The button is enabled even when Index is out of range; btnUnmarkClick catches that case.
  btnUnmarkEnabled = true;
}

bool TfrmMarkedList::btnUnmarkClick() {
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Tests.size())) {
    ShowInfo(Texts().NoRowMessage);
    return false;
  }
  return true;
}

void TfrmMarkedList::UnmarkRow(int Index) {
  if (Index < 0 || Index >= static_cast<int>(Tests.size())) return;
  TFavTestRec& row = Tests[static_cast<size_t>(Index)];
  // The mark is removed in storage at once, but the row stays in Tests, so a test of this page
  // still includes it.
  Unmark(row.AllTestID);
  row.Title = Texts().UnmarkedTitle;
}

void TfrmMarkedList::btnOKClick() {
  // Buttons.OK is false when there are no pages, so an empty list never builds a test.
  if (!Buttons.OK) return;
  ShowPageTest(CreateTestPage(Tests), Texts().Caption, Texts().Kind, true);
}

// --- TfrmTest_Fav ------------------------------------------------------------

const TMarkedListTexts TfrmTest_Fav::FavTexts = {
    FavTestCaption,         "lvFavTest",    "btnUnFav", "取消收藏", "请选择试题，再取消收藏。",
    "是否要取消收藏此题？", "已经取消收藏", tkFav};

TfrmTest_Fav::TfrmTest_Fav() { Caption = FavTexts.Caption; }

// Each of these hooks makes a new TTestAllTest for its one call and keeps no reader between calls.
TTestSubjectArr TfrmTest_Fav::ReadSubjectTabs() { return TTestAllTest().GetFavSubjects(); }

int TfrmTest_Fav::CountMarked(int SbjID) { return TTestAllTest().CountFavTests(SbjID); }

TFavTestArr TfrmTest_Fav::ReadMarkedPage(int Page, int SbjID) {
  return TTestAllTest().GetFavTestPage(Page, TestListPageSize, SbjID);
}

void TfrmTest_Fav::Unmark(int AllTestID) { TTestAllTest().RemoveFav(AllTestID); }

std::string TfrmTest_Fav::CreateTestPage(const TFavTestArr& Rows) { return TCreateTest_FavTest().CreateTest(Rows); }
