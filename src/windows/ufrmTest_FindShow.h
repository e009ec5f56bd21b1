// ufrmTest_FindShow: the search results "试题查找结果" — the questions that
// match the keyword, 50 a page, by subject tab; the current page as a test;
// a new search from the window itself. Writes nothing to the database.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "testbuild/clsTestAllTest.h"
#include "windows/ufrmTest_Fav.h"

/// The subject list text of a search: the chosen SbjIDs joined by "," when
/// the option restricts the subjects (switch bit toSubject), else "" (all).
std::string FindSubjectListText(const TTest_FindOptionRec& Option);

class TfrmTest_FindShow : public TfrmTestList {
 public:
  TfrmTest_FindShow();
  const char* ClassName() const override { return "TfrmTest_FindShow"; }

  static constexpr const char* WindowCaption = "试题查找结果";
  static constexpr const char* btnFindCaption = "试题查找...";
  static constexpr const char* NotFoundMessage = "查找不到关键字=\"%s\"的试题。";

  /// The search this window shows: its keyword and subject list text.
  void SetSearch(const TTest_FindOptionRec& Option);
  /// Reads the results of the search set (LoadResults).
  void FormCreate();
  /// The subject tabs of the search, then page 1 of its subject list text;
  /// "全部试题" in front.
  void LoadResults();
  /// Page of the matches within SbjIDs ("" all, one id, or ids joined by
  /// ","); the rows, the label and the buttons follow. An empty page shows
  /// "查找不到关键字=\"...\"的试题。".
  void ShowFindPage(int Page, const std::string& SbjIDs);
  /// Another tab: page 1 of its subjects. With two tabs or fewer the only
  /// subject shows what "全部试题" shows, so nothing is read again.
  void tbcSubjectChange(int TabIndex);
  /// A paging button (its Tag); a disabled one does nothing.
  void btnLastPageClick(int Tag);
  TTestListRow lvFindTestData(int Index) const { return RowData(Index); }
  /// "显示当页试题": the current page's rows as a test (copy not allowed).
  /// Does nothing while the button is disabled.
  void btnOKClick() override;
  /// "试题查找..." after the search dialog closed with OK: this window shows
  /// the new search.
  void btnFindClick(const TTest_FindOptionRec& Option);

  /// The subjects of the chosen tab: the search's own list for tab 0, else
  /// the tab's SbjID.
  std::string TabSubjects() const;

  std::string SearchKeyWord;
  std::string SubjectListText;

 private:
  /// Every match of the search (keyword, subject list text), read once per
  /// search: the tabs, the count and every page come from it, so paging and
  /// tab changes do not search the bank again.
  const TTestAllTest::TKeywordMatchArr& SearchMatches(TTestAllTest& AllTest);
  /// The matches within SbjIDs: taken from the search's matches when SbjIDs
  /// lies inside the search's subjects, else searched anew.
  TTestAllTest::TKeywordMatchArr MatchesWithin(TTestAllTest& AllTest, const std::string& SbjIDs);

  TTestAllTest::TKeywordMatchArr matches_;
  std::string matchesKeyWord_, matchesSubjects_;
  bool matchesRead_ = false;
};
