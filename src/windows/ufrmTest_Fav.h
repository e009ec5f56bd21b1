// ufrmTest_Fav: the favourites list "精华试题" — the paged question list it
// shares with the starred list and the search results (subject tabs, 50 rows
// a page, the four paging buttons, "显示当页试题"), the marked-question list
// with its unmark button, and the favourites window itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "answer/ufrmTest.h"
#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"

// ---------------------------------------------------------------------------
// Paging rules of the question lists
// ---------------------------------------------------------------------------

/// Rows a list page shows (the same for every question list).
constexpr int TestListPageSize = 50;

/// Pages needed for Total rows: whole pages, plus one for a rest. 0 rows: 0.
int TestListPageCount(int Total, int PageSize = TestListPageSize);
/// lblPageInfo: "当前第%d/%d页".
std::string PageInfoCaption(int Page, int Pages);

/// The Tag of each paging button.
enum TPagingTag : int {
  ptFirstPage = 1,  // btnFirstPage "首页"
  ptPrePage = 2,    // btnPrePage "上页"
  ptNextPage = 3,   // btnNextPage "下页"
  ptLastPage = 4,   // btnLastPage "尾页"
};

/// Which buttons of the page bar are enabled on Page of Pages.
struct TPagingButtons {
  bool First = false;
  bool Pre = false;
  bool Next = false;
  bool Last = false;
  bool OK = false;  // "显示当页试题": there is at least one page
};
TPagingButtons PagingButtonsOf(int Page, int Pages);

/// The page a paging button leads to from Page (1 first, 2 previous, 3 next,
/// 4 = PageCount). 0 when the button is disabled on Page of PageCount or the
/// tag is none of the four: the click then does nothing.
int PageOfPagingButton(int Tag, int Page, int PageCount);

/// The caption of a list row: " " followed by its number.
std::string TestListRowCaption(const TFavTestRec& Row);

/// What the list view shows in one row: its caption and the sub-items (the
/// title text, the style name).
struct TTestListRow {
  std::string Caption;
  std::string Title;
  std::string Style;
  std::string Level;  // the starred list's level ("★★★"; "" elsewhere)
};

/// A column of a list view: its caption, its width in pixels, and which
/// field of TTestListRow it shows ("caption", "title", "style", "level").
struct TTestListColumn {
  const char* Caption;
  int Width;
  const char* Field;
};

// ---------------------------------------------------------------------------
// The paged list shared by the three list windows
// ---------------------------------------------------------------------------

class TfrmTestList : public TfrmBaseModalForm {
 public:
  TfrmTestList();
  const char* ClassName() const override { return "TfrmTestList"; }

  static constexpr const char* btnOKListCaption = "显示当页试题";
  static constexpr const char* btnCloseCaption = "关闭";
  static constexpr const char* PagingCaptions[4] = {"首页", "上页", "下页", "尾页"};
  static constexpr const char* PagingControls[4] = {"btnFirstPage", "btnPrePage", "btnNextPage", "btnLastPage"};
  /// Columns of the list view: caption and width in pixels.
  static constexpr const char* ColumnCaptions[3] = {"序号", "试题", "题型"};
  static constexpr int ColumnWidths[3] = {60, 580, 100};

  /// The row Index of the current page as the list view shows it; an index
  /// outside the page gives an empty row.
  TTestListRow RowData(int Index) const;
  /// The list view's columns: 序号, 试题, 题型 (ColumnCaptions), and what a
  /// list adds to them.
  virtual std::vector<TTestListColumn> Columns() const;
  /// The test window shown by the latest "显示当页试题" (nullptr: none yet).
  std::shared_ptr<TfrmTest> TestWindow;

  // Controls and state.
  TTestSubjectArr Subjects;  // tab i of tbcSubject shows Subjects[i]
  int tbcSubjectTabIndex = 0;
  TFavTestArr Tests;   // the current page's rows
  int ItemIndex = -1;  // the selected row, -1: none
  int CurrentPage = 1;
  int PageCount = 0;
  std::string lblPageInfoCaption;
  TPagingButtons Buttons;  // enabled states of the page bar

 protected:
  /// Takes the rows read for Page (no row selected) and, from Total, the
  /// page count, the page label and the enabled buttons.
  void ShowRows(TFavTestArr Rows, int Page, int Total);
  /// The level RowData shows for row Index ("" unless a list has levels).
  virtual std::string RowLevel(int /*Index*/) const { return ""; }
  /// The test of the current page in a new modal test window.
  void ShowPageTest(const std::string& PageText, const char* TestCaption, TTestKind Kind, bool CopyAllowed);
};

// ---------------------------------------------------------------------------
// The list of marked questions (favourites, starred questions)
// ---------------------------------------------------------------------------

/// The texts and controls in which the two marked lists differ.
struct TMarkedListTexts {
  const char* Caption;        // window caption and history caption
  const char* ListControl;    // the list view's DOM id
  const char* UnmarkControl;  // the unmark button's DOM id
  const char* UnmarkCaption;
  const char* NoRowMessage;     // unmark without a selected row
  const char* ConfirmQuestion;  // asked before unmarking
  const char* UnmarkedTitle;    // the title of an unmarked row
  TTestKind Kind;
};

class TfrmMarkedList : public TfrmTestList {
 public:
  /// Reads the subject tabs and shows page 1 of all subjects, "全部试题" in
  /// front.
  void FormCreate();
  /// "全部试题" (SbjID -1), then every subject with a marked question.
  void LoadSubjectTabs();
  /// Page of the marked questions of SbjID (-1: all subjects); the rows,
  /// the label and the buttons follow.
  void ShowPage(int Page, int SbjID);
  /// Another tab: page 1 of its subject. An index outside the tabs does
  /// nothing.
  void tbcSubjectChange(int TabIndex);
  /// A paging button (its Tag); a disabled one does nothing.
  void btnLastPageClick(int Tag);
  /// The list's selection changed to Index (-1: none). Enables the unmark
  /// button, which stays enabled from then on.
  void ListChange(int Index);
  /// The unmark button: false after the box NoRowMessage when no row is
  /// selected; true when the caller is to ask ConfirmQuestion and, on Yes,
  /// call UnmarkRow with the selected row.
  bool btnUnmarkClick();
  /// Removes the mark of row Index of the current page at once; the row stays
  /// listed (and in a test of this page) with the title UnmarkedTitle until
  /// the page is read again. An index outside the page does nothing.
  void UnmarkRow(int Index);
  /// "显示当页试题": the current page's rows as a test (copy allowed). Does
  /// nothing while the button is disabled.
  void btnOKClick() override;

  virtual const TMarkedListTexts& Texts() const = 0;

  int CurrentSbjID = -1;  // the subject of the chosen tab, -1: all
  bool btnUnmarkEnabled = false;

 protected:
  virtual TTestSubjectArr ReadSubjectTabs() = 0;
  virtual int CountMarked(int SbjID) = 0;
  virtual TFavTestArr ReadMarkedPage(int Page, int SbjID) = 0;
  virtual void Unmark(int AllTestID) = 0;
  virtual std::string CreateTestPage(const TFavTestArr& Rows) = 0;
};

// ---------------------------------------------------------------------------
// The favourites window
// ---------------------------------------------------------------------------

class TfrmTest_Fav : public TfrmMarkedList {
 public:
  TfrmTest_Fav();
  const char* ClassName() const override { return "TfrmTest_Fav"; }

  static const TMarkedListTexts FavTexts;
  const TMarkedListTexts& Texts() const override { return FavTexts; }

  TTestListRow lvFavTestData(int Index) const { return RowData(Index); }
  void lvFavTestChange(int Index) { ListChange(Index); }
  bool btnUnFavClick() { return btnUnmarkClick(); }
  bool btnUnFavEnabled() const { return btnUnmarkEnabled; }

 protected:
  TTestSubjectArr ReadSubjectTabs() override;
  int CountMarked(int SbjID) override;
  TFavTestArr ReadMarkedPage(int Page, int SbjID) override;
  void Unmark(int AllTestID) override;
  std::string CreateTestPage(const TFavTestArr& Rows) override;
};
