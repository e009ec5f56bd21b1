// ufrmTest_FindShow: reading and paging the search results.
#include "windows/ufrmTest_FindShow.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "shell/prg.h"
#include "testbuild/clsCreateTest_FindTest.h"
#include "testbuild/clsTestAllTest.h"
#include "testbuild/prgSQL.h"

// The list is built only when the toSubject bit is set, so subjects listed with the bit clear
// still mean every subject. For example, the bit set with SbjIDs 3 and 7 gives "3,7".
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

// The bank is read again only when nothing has been read yet or when the keyword or subject list
// text changed since the cached read. Otherwise the cached matches_ is returned by reference, and
// that reference stays valid until the next read replaces it.
const TTestAllTest::TKeywordMatchArr& TfrmTest_FindShow::SearchMatches(TTestAllTest& AllTest) {
  if (!matchesRead_ || matchesKeyWord_ != SearchKeyWord || matchesSubjects_ != SubjectListText) {
    matches_ = AllTest.FindKeywordMatches(SearchKeyWord, SubjectListText);
    matchesKeyWord_ = SearchKeyWord;
    matchesSubjects_ = SubjectListText;
    matchesRead_ = true;
  }
  return matches_;
}

TTestAllTest::TKeywordMatchArr TfrmTest_FindShow::MatchesWithin(TTestAllTest& AllTest, const std::string& SbjIDs) {
  std::string Wanted = CleanIDList(SbjIDs);
  std::string Searched = CleanIDList(SubjectListText);
  // A search over all subjects (empty list) contains every SbjIDs, and equal cleaned lists count
  // as inside without a per-ID check.
  bool Inside = Trim(SubjectListText).empty() || Wanted == Searched;
  // Otherwise every wanted ID must appear among the searched ones. For example, with searched
  // "3,7", wanted "7" is inside and wanted "5" is not. An empty SbjIDs inside a restricted search
  // stays outside.
  if (!Inside && !Trim(SbjIDs).empty() && !Wanted.empty()) {
    std::vector<std::string> Of = SplitByChar(Searched, ',');
    Inside = true;
    for (const std::string& ID : SplitByChar(Wanted, ','))
      if (std::find(Of.begin(), Of.end(), ID) == Of.end()) Inside = false;
  }
  // These rows cannot come from the cache, so the bank is searched for SbjIDs without replacing
  // the cached search.
  if (!Inside) return AllTest.FindKeywordMatches(SearchKeyWord, SbjIDs);
  return TTestAllTest::MatchesOfSubjects(SearchMatches(AllTest), SbjIDs);
}

void TfrmTest_FindShow::LoadResults() {
  TTestAllTest allTest;
  // Clearing the flag forces a fresh read even when the keyword and subjects are unchanged, so a
  // repeated search sees the bank as it is now.
  matchesRead_ = false;
  const TTestAllTest::TKeywordMatchArr& matches = SearchMatches(allTest);
  // With no subject restriction, the tabs come from the subjects that actually have matches. With
  // a list, they come from the listed subjects.
  Subjects = Trim(SubjectListText).empty() ? TTestAllTest::SubjectsOfMatches(matches)
                                           : allTest.ListedSubjects(SubjectListText);
  tbcSubjectTabIndex = 0;
  // Tab 0 is selected, and it shows the search's own subject list.
  ShowFindPage(1, SubjectListText);
  CurrentPage = 1;
}

void TfrmTest_FindShow::ShowFindPage(int Page, const std::string& SbjIDs) {
  TTestAllTest allTest;
  TTestAllTest::TKeywordMatchArr matches = MatchesWithin(allTest, SbjIDs);
  TFavTestArr rows = allTest.MatchPage(matches, Page, TestListPageSize);
  const bool empty = rows.empty();
  // The count passed is the size of all matches within SbjIDs, not of this page, so paging spans
  // every page.
  ShowRows(std::move(rows), Page, static_cast<int>(matches.size()));
  if (empty) ShowInfo(Format(NotFoundMessage, SearchKeyWord));
}

std::string TfrmTest_FindShow::TabSubjects() const {
  // Tab 0 and any index outside Subjects fall back to the whole search list.
  if (tbcSubjectTabIndex <= 0 || tbcSubjectTabIndex >= static_cast<int>(Subjects.size())) return SubjectListText;
  return IntToStr(Subjects[static_cast<size_t>(tbcSubjectTabIndex)].SbjID);
}

void TfrmTest_FindShow::tbcSubjectChange(int TabIndex) {
  if (TabIndex < 0 || TabIndex >= static_cast<int>(Subjects.size())) return;
  tbcSubjectTabIndex = TabIndex;
  // The index is stored before this return, so paging still uses the chosen tab when nothing is
  // reloaded.
  if (Subjects.size() <= 2) return;
  ShowFindPage(1, TabSubjects());
  CurrentPage = 1;
}

void TfrmTest_FindShow::btnLastPageClick(int Tag) {
  const int page = PageOfPagingButton(Tag, CurrentPage, PageCount);
  // A result below 1 is taken as no page to go to, and CurrentPage is left as it was.
  if (page < 1) return;
  CurrentPage = page;
  ShowFindPage(CurrentPage, TabSubjects());
}

void TfrmTest_FindShow::btnOKClick() {
  if (!Buttons.OK) return;
  // The test is built from Tests, the rows now listed, so it follows the current page and tab.
  ShowPageTest(TCreateTest_FindTest().CreateTest(Tests), FindTestCaption, tkFind, false);
}

void TfrmTest_FindShow::btnFindClick(const TTest_FindOptionRec& Option) {
  // The search must be set first, because LoadResults reads SearchKeyWord and SubjectListText.
  SetSearch(Option);
  LoadResults();
}
