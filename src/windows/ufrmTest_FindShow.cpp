// ufrmTest_FindShow: reading and paging the search results.
#include "windows/ufrmTest_FindShow.h"

#include <utility>

#include "shell/prg.h"
#include "testbuild/clsCreateTest_FindTest.h"
#include "testbuild/clsTestAllTest.h"

std::string FindSubjectListText(const TTest_FindOptionRec& Option) {
  if ((Option.Options & toSubject) == 0) return "";
  std::string ids;
  for (const TTestSubjectRec& s : Option.Subjects) {
    if (!ids.empty()) ids += ",";
    ids += IntToStr(s.SbjID);
  }
  return ids;
}

TfrmTest_FindShow::TfrmTest_FindShow() { Caption = WindowCaption; }

void TfrmTest_FindShow::SetSearch(const TTest_FindOptionRec& Option) {
  SearchKeyWord = Option.KeyWord;
  SubjectListText = FindSubjectListText(Option);
}

void TfrmTest_FindShow::FormCreate() { LoadResults(); }

void TfrmTest_FindShow::LoadResults() {
  Subjects = TTestAllTest().GetKeywordSubjects(SearchKeyWord, SubjectListText);
  tbcSubjectTabIndex = 0;
  ShowFindPage(1, SubjectListText);
  CurrentPage = 1;
}

void TfrmTest_FindShow::ShowFindPage(int Page, const std::string& SbjIDs) {
  TTestAllTest allTest;
  TFavTestArr rows = allTest.GetKeywordTestPage(Page, TestListPageSize, SbjIDs, SearchKeyWord);
  const bool empty = rows.empty();
  ShowRows(std::move(rows), Page, allTest.CountKeywordTests(SearchKeyWord, SbjIDs));
  if (empty) ShowInfo(Format(NotFoundMessage, SearchKeyWord));
}

std::string TfrmTest_FindShow::TabSubjects() const {
  if (tbcSubjectTabIndex <= 0 || tbcSubjectTabIndex >= static_cast<int>(Subjects.size())) return SubjectListText;
  return IntToStr(Subjects[static_cast<size_t>(tbcSubjectTabIndex)].SbjID);
}

void TfrmTest_FindShow::tbcSubjectChange(int TabIndex) {
  if (TabIndex < 0 || TabIndex >= static_cast<int>(Subjects.size())) return;
  tbcSubjectTabIndex = TabIndex;
  if (Subjects.size() <= 2) return;
  ShowFindPage(1, TabSubjects());
  CurrentPage = 1;
}

void TfrmTest_FindShow::btnLastPageClick(int Tag) {
  const int page = PageOfPagingButton(Tag, CurrentPage, PageCount);
  if (page < 1) return;
  CurrentPage = page;
  ShowFindPage(CurrentPage, TabSubjects());
}

void TfrmTest_FindShow::btnOKClick() {
  if (!Buttons.OK) return;
  ShowPageTest(TCreateTest_FindTest().CreateTest(Tests), FindTestCaption, tkFind, false);
}

void TfrmTest_FindShow::btnFindClick(const TTest_FindOptionRec& Option) {
  SetSearch(Option);
  LoadResults();
}
