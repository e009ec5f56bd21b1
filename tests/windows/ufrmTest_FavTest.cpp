// Tests of the favourite and starred question lists: the paging rules as
// tables, then both windows on a bank of 130 questions in two subjects —
// paging, subject tabs, unmarking and the test of the current page.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "windows/ufrmTest_Fav.h"
#include "windows/ufrmTest_Star.h"
#include "support/TestHelpers.h"

namespace {

// --- Paging rules --------------------------------------------------------------

TEST(TestListPaging, PagesOfACount) {
  // Fifty rows per page, rounded up: 50 gives 1 page, 51 gives 2, 120 gives 3, and 0 gives 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {49, 1}, {50, 1}, {51, 2}, {100, 2}, {120, 3}};
  for (auto [total, pages] : cases) EXPECT_EQ(TestListPageCount(total), pages) << total;
  // With nothing marked the label still reads page 1 of 0.
  EXPECT_EQ(PageInfoCaption(1, 0), "当前第1/0页");
  EXPECT_EQ(PageInfoCaption(2, 3), "当前第2/3页");
}

TEST(TestListPaging, EnabledButtonsAndWhereTheyLead) {
  struct Case {
    int Page, Pages;
    const char* Enabled;  // first, pre, next, last, OK as "1"/"0"
    int To[4];            // page of tags 1..4; 0: the click does nothing
  } cases[] = {
      {1, 0, "00000", {0, 0, 0, 0}},  // nothing marked
      {1, 1, "00001", {0, 0, 0, 0}},  // exactly one page
      {1, 3, "00111", {0, 0, 2, 3}}, {2, 3, "11111", {1, 1, 3, 3}},
      {3, 3, "11001", {1, 2, 0, 0}}, {2, 1, "11001", {1, 1, 0, 0}},  // the last page emptied by unmarking
  };
  for (const auto& c : cases) {
    const TPagingButtons b = PagingButtonsOf(c.Page, c.Pages);
    const std::string shown = std::string(b.First ? "1" : "0") + (b.Pre ? "1" : "0") + (b.Next ? "1" : "0") +
                              (b.Last ? "1" : "0") + (b.OK ? "1" : "0");
    EXPECT_EQ(shown, c.Enabled) << c.Page << "/" << c.Pages;
    for (int tag = 1; tag <= 4; ++tag)
      EXPECT_EQ(PageOfPagingButton(tag, c.Page, c.Pages), c.To[tag - 1]) << c.Page << "/" << c.Pages << " tag " << tag;
  }
  // Tags outside 1 to 4 lead nowhere.
  EXPECT_EQ(PageOfPagingButton(0, 2, 3), 0);
  EXPECT_EQ(PageOfPagingButton(5, 2, 3), 0);
}

TEST(TestListPaging, RowCaptionIsASpaceAndTheNumber) {
  TFavTestRec r;
  r.No = 51;
  // The caption is the row number after one space.
  EXPECT_EQ(TestListRowCaption(r), " 51");
}

// --- The windows on a bank ---------------------------------------------------

// Two subjects: 计算机系统 (SbjID 1) holds questions 1-100 of chapter 1 (single
// answers "单选第N题"), 程序设计 (SbjID 2) holds 101-130 of chapter 2 (true or
// false "判断第N题"). AllTestIDs follow that order.
std::string TwoSubjectIni() {
  return "[AppInfo]\nAppName = 测试\nAppEName = LorvaneTest\nAppVersion = 1\n"
         "[Source 1]\nName = 历年考点\n"
         "[Subject 1]\nName = 计算机系统\n[Subject 2]\nName = 程序设计\n"
         "[Style 1]\nName = 单选题\nType = ATEST\n"
         "[Style 2]\nName = 判断题\nType = PDTEST\n"
         "[Chapter 1]\nSource = 1\nSubject = 1\nName = 第一章\nFile = chapters/1.txt\n"
         "[Chapter 2]\nSource = 1\nSubject = 2\nName = 第二章\nFile = chapters/2.txt\n";
}

std::string Questions(int From, int To, bool TrueFalse) {
  std::string text;
  for (int n = From; n <= To; ++n) {
    // True/false questions use style 2 and key A, single-answer questions style 1 and key B.
    if (TrueFalse) text += "== 2\nQ: 判断第" + std::to_string(n) + "题\nA: 对\nB: 错\nAnswer: A\n\n";
    else
      text += "== 1\nQ: 单选第" + std::to_string(n) + "题\nA: 甲\nB: 乙\nAnswer: B\n\n";
  }
  return text;
}

std::string Value(const std::string& Db, const std::string& Sql) {
  sqlite3* db = nullptr;
  // The result of opening is not checked; a failed open then fails to prepare and yields an empty
  // string.
  sqlite3_open(Db.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  std::string out;
  if (sqlite3_prepare_v2(db, Sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// How each list marks its questions in the bank, and what unmarking leaves.
struct TListKind {
  const char* Name;
  std::function<std::unique_ptr<TfrmMarkedList>()> Make;
  // The fav list marks with the text 'TRUE' in IsFav, the star list with level 3 in Star.
  const char* MarkSQL;    // "%s": the AllTestID condition
  const char* MarkOfSQL;  // the mark of one question ("%d")
  // The value read back after unmarking: "FALSE" for fav, "0" for star.
  const char* Unmarked;   // its value after unmarking
};

const TListKind Kinds[] = {
    {"fav", [] { return std::make_unique<TfrmTest_Fav>(); }, "UPDATE AllTest SET IsFav='TRUE' WHERE %s",
     "SELECT IsFav FROM AllTest WHERE AllTestID=%d", "FALSE"},
    {"star", [] { return std::make_unique<TfrmTest_Star>(); }, "UPDATE AllTest SET Star=3 WHERE %s",
     "SELECT Star FROM AllTest WHERE AllTestID=%d", "0"},
};

class MarkedList : public ::testing::TestWithParam<TListKind> {
 protected:
  MarkedList()
      : Bank({{"bank.ini", TwoSubjectIni()},
              {"chapters/1.txt", Questions(1, 100, false)},
              {"chapters/2.txt", Questions(101, 130, true)}}) {
    SetInfoSink([this](const std::string& m) { Infos.push_back(m); });
    TTestWindowPresenter presenter;
    // Each shown window is kept, or a null pointer when it is no TfrmTest, and named "t1", "t2"
    // and on in order.
    presenter.Show = [this](std::shared_ptr<TfrmBaseForm> Form, const std::string&) {
      Shown.push_back(std::dynamic_pointer_cast<TfrmTest>(Form));
      return "t" + std::to_string(Shown.size());
    };
    SetTestWindowPresenter(presenter);
  }
  // Both hooks are reset so later tests do not call into this destroyed fixture.
  ~MarkedList() override {
    SetInfoSink(nullptr);
    SetTestWindowPresenter({});
  }

  void Mark(const std::string& Where) { ExecOnFile(Bank.DbFileName(), FormatRuntime(GetParam().MarkSQL, Where)); }
  std::string MarkOf(int AllTestID) const {
    return Value(Bank.DbFileName(), FormatRuntime(GetParam().MarkOfSQL, AllTestID));
  }

  std::unique_ptr<TfrmMarkedList> Open() {
    auto form = GetParam().Make();
    // FormCreate reads the subject tabs and the first page of the marked questions.
    form->FormCreate();
    return form;
  }

  // The page as shown: label, enabled buttons, first and last row.
  static std::string Page(const TfrmMarkedList& F) {
    // For example "当前第1/3页 50行 [ 1 单选第11题 单选题 … 50 单选第60题] --下尾显", with a dash for each disabled
    // button.
    std::string s = F.lblPageInfoCaption + " " + std::to_string(F.Tests.size()) + "行";
    if (!F.Tests.empty()) {
      const TTestListRow first = F.RowData(0);
      const TTestListRow last = F.RowData(static_cast<int>(F.Tests.size()) - 1);
      s += " [" + first.Caption + " " + first.Title + " " + first.Style + " …" + last.Caption + " " + last.Title + "]";
    }
    const TPagingButtons& b = F.Buttons;
    s += std::string(" ") + (b.First ? "首" : "-") + (b.Pre ? "上" : "-") + (b.Next ? "下" : "-") +
         (b.Last ? "尾" : "-") + (b.OK ? "显" : "-");
    return s;
  }

  static std::vector<std::string> Tabs(const TfrmMarkedList& F) {
    std::vector<std::string> tabs;
    for (const auto& s : F.Subjects) tabs.push_back(std::to_string(s.SbjID) + " " + s.Subject);
    return tabs;
  }

  TFixtureBank Bank;
  std::vector<std::string> Infos;
  std::vector<std::shared_ptr<TfrmTest>> Shown;
};

TEST_P(MarkedList, OneHundredTwentyMarkedQuestionsPageByPage) {
  // Marks 90 questions of subject 1 (IDs 11 to 100) and 30 of subject 2, 120 in all: pages of 50,
  // 50 and 20.
  Mark("AllTestID BETWEEN 11 AND 130");
  auto form = Open();
  EXPECT_EQ(Tabs(*form), (std::vector<std::string>{"-1 全部试题", "1 计算机系统", "2 程序设计"}));
  EXPECT_EQ(Page(*form), "当前第1/3页 50行 [ 1 单选第11题 单选题 … 50 单选第60题] --下尾显");

  form->btnLastPageClick(ptNextPage);
  // Row numbers run on across pages, so page 2 starts at 51 and its row 100 is question 110.
  EXPECT_EQ(Page(*form), "当前第2/3页 50行 [ 51 单选第61题 单选题 … 100 判断第110题] 首上下尾显");
  form->btnLastPageClick(ptNextPage);
  EXPECT_EQ(Page(*form), "当前第3/3页 20行 [ 101 判断第111题 判断题 … 120 判断第130题] 首上--显");
  // Next is disabled on the last page, so the page stays 3.
  form->btnLastPageClick(ptNextPage);  // disabled: nothing happens
  EXPECT_EQ(form->CurrentPage, 3);
  form->btnLastPageClick(ptFirstPage);
  EXPECT_EQ(Page(*form), "当前第1/3页 50行 [ 1 单选第11题 单选题 … 50 单选第60题] --下尾显");
  form->btnLastPageClick(ptLastPage);
  form->btnLastPageClick(ptPrePage);
  EXPECT_EQ(Page(*form), "当前第2/3页 50行 [ 51 单选第61题 单选题 … 100 判断第110题] 首上下尾显");

  // A subject tab starts at its own page 1.
  form->tbcSubjectChange(2);
  EXPECT_EQ(form->CurrentSbjID, 2);
  EXPECT_EQ(Page(*form), "当前第1/1页 30行 [ 1 判断第101题 判断题 … 30 判断第130题] ----显");
  form->tbcSubjectChange(1);
  EXPECT_EQ(Page(*form), "当前第1/2页 50行 [ 1 单选第11题 单选题 … 50 单选第60题] --下尾显");
  form->btnLastPageClick(ptLastPage);
  // Subject 1 has 90 rows: 50 on page 1 and 40 on page 2, ending at question 100.
  EXPECT_EQ(Page(*form), "当前第2/2页 40行 [ 51 单选第61题 单选题 … 90 单选第100题] 首上--显");
  form->tbcSubjectChange(0);
  EXPECT_EQ(Page(*form), "当前第1/3页 50行 [ 1 单选第11题 单选题 … 50 单选第60题] --下尾显");
  EXPECT_TRUE(Infos.empty());
}

TEST_P(MarkedList, OnlyTheStarredListShowsEachLevel) {
  Mark("AllTestID IN (3, 5)");
  // Question 5 is raised to level 5, question 3 keeps level 3.
  ExecOnFile(Bank.DbFileName(), "UPDATE AllTest SET Star=5 WHERE AllTestID=5");
  auto form = Open();
  const bool star = GetParam().Name == std::string("star");
  std::vector<std::string> captions;
  for (const TTestListColumn& c : form->Columns()) captions.push_back(std::string(c.Caption) + ":" + c.Field);
  std::vector<std::string> expected{"序号:caption", "试题:title", "题型:style"};
  if (star) expected.push_back("星级:level");
  EXPECT_EQ(captions, expected);
  // The star list draws one ★ per level; the fav list has no level column and shows nothing.
  EXPECT_EQ(form->RowData(0).Level, star ? "★★★" : "");
  EXPECT_EQ(form->RowData(1).Level, star ? "★★★★★" : "");
  // An unmarked row has no level left to show.
  form->UnmarkRow(0);
  EXPECT_EQ(form->RowData(0).Level, "");
  EXPECT_EQ(form->RowData(1).Level, star ? "★★★★★" : "");
}

TEST_P(MarkedList, ExactlyFiftyIsOnePageAndNothingMarkedDisablesEverything) {
  auto none = Open();
  // Only subjects with marked questions get a tab; with none, OK is disabled and shows no test
  // window.
  EXPECT_EQ(Tabs(*none), std::vector<std::string>{"-1 全部试题"});
  EXPECT_EQ(Page(*none), "当前第1/0页 0行 -----");
  none->btnOKClick();
  EXPECT_TRUE(Shown.empty());

  Mark("AllTestID <= 50");
  auto fifty = Open();
  EXPECT_EQ(Tabs(*fifty), (std::vector<std::string>{"-1 全部试题", "1 计算机系统"}));
  // Exactly 50 rows fill one page with no paging buttons.
  EXPECT_EQ(Page(*fifty), "当前第1/1页 50行 [ 1 单选第1题 单选题 … 50 单选第50题] ----显");
}

TEST_P(MarkedList, UnmarkingAsksForARowThenKeepsTheRowUntilThePageIsReadAgain) {
  // The texts are taken from a fresh window of the same kind.
  const TMarkedListTexts& texts = GetParam().Make()->Texts();
  Mark("AllTestID IN (3, 5, 120)");
  auto form = Open();
  EXPECT_FALSE(form->btnUnmarkEnabled);

  // Without a chosen row the click only shows NoRowMessage and returns false.
  EXPECT_FALSE(form->btnUnmarkClick());
  EXPECT_EQ(Infos, std::vector<std::string>{texts.NoRowMessage});

  form->ListChange(1);
  EXPECT_TRUE(form->btnUnmarkEnabled);
  // The click only confirms; UnmarkRow then clears the mark in the bank and retitles the row while
  // it stays on the page.
  ASSERT_TRUE(form->btnUnmarkClick());
  form->UnmarkRow(form->ItemIndex);
  EXPECT_EQ(MarkOf(5), GetParam().Unmarked);
  // The other marked question keeps its mark.
  EXPECT_EQ(MarkOf(3), GetParam().Name == std::string("fav") ? "TRUE" : "3");
  EXPECT_EQ(form->RowData(1).Title, texts.UnmarkedTitle);
  EXPECT_EQ(form->Tests.size(), 3u);

  // The page still holds the unmarked question, so its test does too.
  form->btnOKClick();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0]->WebBrowser1.DocumentText.find("单选第5题"), std::string::npos);
  EXPECT_NE(Shown[0]->WebBrowser1.DocumentText.find("判断第120题"), std::string::npos);

  // A click outside the rows clears the selection; the button stays enabled.
  form->ListChange(-1);
  EXPECT_TRUE(form->btnUnmarkEnabled);
  EXPECT_FALSE(form->btnUnmarkClick());

  // A disabled button does not reload, so the unmarked row remains.
  form->btnLastPageClick(ptFirstPage);  // disabled on page 1 of 1
  EXPECT_EQ(form->Tests.size(), 3u);
  // Changing tab reloads the page: two rows are left and the selection is cleared.
  form->tbcSubjectChange(0);
  EXPECT_EQ(Page(*form), "当前第1/1页 2行 [ 1 单选第3题 单选题 … 2 判断第120题] ----显");
  EXPECT_EQ(form->ItemIndex, -1);
}

TEST_P(MarkedList, TheCurrentPageIsTestedWithItsCaptionAndKind) {
  Mark("AllTestID IN (2, 101)");
  auto form = Open();
  form->btnOKClick();
  ASSERT_EQ(Shown.size(), 1u);
  const TfrmTest& test = *Shown[0];
  // The test window takes its caption and kind from the list's texts and, unlike a simulated exam,
  // allows copying.
  EXPECT_EQ(test.CurrentTest.Caption, form->Texts().Caption);
  EXPECT_EQ(test.CurrentTest.TestKind, form->Texts().Kind);
  EXPECT_EQ(test.CurrentTest.CptID, NoChapterID);
  EXPECT_EQ(test.CurrentTest.OldHistoryID, NoHistoryID);
  EXPECT_TRUE(test.CopyAllowed);
  EXPECT_NE(test.WebBrowser1.DocumentText.find("单选第2题"), std::string::npos);
  EXPECT_NE(test.WebBrowser1.DocumentText.find("判断第101题"), std::string::npos);
  // The list keeps the window it showed.
  EXPECT_EQ(form->TestWindow, Shown[0]);
}

// Each test runs once per kind, named by the kind's Name.
INSTANTIATE_TEST_SUITE_P(Lists, MarkedList, ::testing::ValuesIn(Kinds),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MarkedListTexts, TheTwoListsDifferOnlyInTheirTexts) {
  TfrmTest_Fav fav;
  TfrmTest_Star star;
  // The two lists differ in caption, unmark question, unmarked title and test kind.
  EXPECT_EQ(fav.Caption, "精华试题");
  EXPECT_EQ(star.Caption, "星级试题");
  EXPECT_STREQ(fav.Texts().ConfirmQuestion, "是否要取消收藏此题？");
  EXPECT_STREQ(star.Texts().ConfirmQuestion, "是否要取消此题的星级？");
  EXPECT_STREQ(fav.Texts().UnmarkedTitle, "已经取消收藏");
  EXPECT_STREQ(star.Texts().UnmarkedTitle, "已经取消星级");
  EXPECT_EQ(fav.Texts().Kind, tkFav);
  EXPECT_EQ(star.Texts().Kind, tkStar);
}

}  // namespace
