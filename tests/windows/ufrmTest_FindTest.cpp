// Tests of the question search: the dialog's checks as a table, then the
// results window on a bank of five subjects — tabs by the chosen subjects,
// paging, the not-found message, a quote in the keyword, the test of a page
// and a new search from the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "windows/ufrmTest_Find.h"
#include "windows/ufrmTest_FindShow.h"

namespace {

// Builds subject records with SbjID 1 to 5 in list order, so the checkbox at index i stands for
// SbjID i+1; the tests below pick a subject by the index id-1 and rely on that order.
TTestSubjectArr FiveSubjects() {
  TTestSubjectArr s;
  const char* names[] = {"网络", "系统", "数据", "软件", "管理"};
  for (int i = 0; i < 5; ++i) {
    TTestSubjectRec r;
    r.SbjID = i + 1;
    r.Subject = names[i];
    s.push_back(r);
  }
  return s;
}

// --- The search dialog -------------------------------------------------------

TEST(TestFindDialog, KeywordAndSubjectChecks) {
  // Each row expects exactly one outcome: an ETestFindError text, an EInfoAbort message, or the
  // option OK collected; the two outcomes that did not happen are empty strings. In the expected
  // rows, Options is 1 when every subject is checked and 3 for a subset.
  struct Case {
    const char* What;
    std::string Typed;
    std::vector<bool> Checked;
    std::string Error;    // ETestFindError, or
    std::string Info;     // the box of an abort
    std::string KeyWord;  // else what OK collected
    std::vector<int> SbjIDs;
    int Options;
  } cases[] = {
      {"one letter", "a", {1, 1, 1, 1, 1}, "为了更精确的查找，填写的查找内容不能少于2个字。", "", "", {}, 0},
      {"one Chinese character",
       "网",
       {1, 1, 1, 1, 1},
       "为了更精确的查找，填写的查找内容不能少于2个字。",
       "",
       "",
       {},
       0},
      {"spaces do not count",
       "  a \t",
       {1, 1, 1, 1, 1},
       "为了更精确的查找，填写的查找内容不能少于2个字。",
       "",
       "",
       {},
       0},
      {"two Chinese characters, all subjects", "网络", {1, 1, 1, 1, 1}, "", "", "网络", {1, 2, 3, 4, 5}, 1},
      {"trimmed, two of five", "  协议 ", {0, 1, 0, 1, 0}, "", "", "协议", {2, 4}, 3},
      {"no subject", "协议", {0, 0, 0, 0, 0}, "", "最少要选择一个试题科目！", "", {}, 0},
      {"short keyword is refused before the subjects",
       "x",
       {0, 0, 0, 0, 0},
       "为了更精确的查找，填写的查找内容不能少于2个字。",
       "",
       "",
       {},
       0},
  };
  for (const auto& c : cases) {
    // Each case gets a new dialog, so no keyword, check or ModalResult carries over from the
    // previous row.
    TfrmTest_Find form;
    form.ListSubjects(FiveSubjects());
    // ListSubjects checks every subject by default; the case's checks replace that afterwards.
    EXPECT_EQ(form.lvSubjectRangeChecked, std::vector<bool>(5, true)) << c.What;
    form.edtKeyWordText = c.Typed;
    form.lvSubjectRangeChecked = c.Checked;
    std::string error, info;
    // Both refusals are thrown out of the key handler. The last row shows that the length check
    // runs before the subject check: "x" with no subject still gives the keyword error.
    try {
      form.edtKeyWordKeyDown(fkEnter);  // Enter is OK
    } catch (const ETestFindError& e) {
      error = e.what();
    } catch (const EInfoAbort& e) {
      info = e.Message();
    }
    EXPECT_EQ(error, c.Error) << c.What;
    EXPECT_EQ(info, c.Info) << c.What;
    // A refused OK leaves the dialog open, and Option is then not compared.
    if (!c.Error.empty() || !c.Info.empty()) {
      EXPECT_EQ(form.ModalResult, mrNone) << c.What;
      continue;
    }
    EXPECT_EQ(form.ModalResult, mrOK) << c.What;
    EXPECT_EQ(form.Option.KeyWord, c.KeyWord) << c.What;
    std::vector<int> ids;
    // The IDs come back in the order of the checked rows: checks {0,1,0,1,0} give {2,4}.
    for (const auto& s : form.Option.Subjects) ids.push_back(s.SbjID);
    EXPECT_EQ(ids, c.SbjIDs) << c.What;
    EXPECT_EQ(form.Option.Options, c.Options) << c.What;
  }
}

// Only Enter runs the checks. A one-letter keyword that Enter would refuse raises nothing here,
// and the dialog stays open.
TEST(TestFindDialog, OtherKeysDoNothing) {
  TfrmTest_Find form;
  form.ListSubjects(FiveSubjects());
  form.edtKeyWordText = "a";
  form.edtKeyWordKeyDown(fkOther);
  EXPECT_EQ(form.ModalResult, mrNone);
}

// FindSubjectListText is empty when the option holds all five subjects; otherwise it joins the
// SbjIDs with commas, so the subjects at indexes 1 and 3 give "2,4".
TEST(TestFindDialog, SubjectListTextOnlyWhenSomeAreChosen) {
  TTest_FindOptionRec all{"网络", FiveSubjects(), 1};
  EXPECT_EQ(FindSubjectListText(all), "");
  TTest_FindOptionRec some{"网络", {FiveSubjects()[1], FiveSubjects()[3]}, 3};
  EXPECT_EQ(FindSubjectListText(some), "2,4");
}

// --- The results window on a bank ------------------------------------------------

std::string FiveSubjectIni() {
  // Describes the bank: one source, the five subjects, a single-choice style (ATEST) and a
  // short-answer style (JDTEST), and one chapter per subject, with chapter i in subject i read
  // from chapters/i.txt.
  std::string ini = "[AppInfo]\nAppName = 测试\nAppEName = LorvaneTest\nAppVersion = 1\n[Source 1]\nName = 历年考点\n";
  const char* names[] = {"网络", "系统", "数据", "软件", "管理"};
  for (int i = 1; i <= 5; ++i) ini += "[Subject " + std::to_string(i) + "]\nName = " + names[i - 1] + "\n";
  ini += "[Style 1]\nName = 单选题\nType = ATEST\n[Style 2]\nName = 简答题\nType = JDTEST\n";
  for (int i = 1; i <= 5; ++i)
    ini += "[Chapter " + std::to_string(i) + "]\nSource = 1\nSubject = " + std::to_string(i) + "\nName = 第" +
           std::to_string(i) + "章\nFile = chapters/" + std::to_string(i) + ".txt\n";
  return ini;
}

// One single-choice question in the fixture text format, with answer B. OptionA lets a test put
// the keyword only in an option and not in the stem.
std::string Single(const std::string& Stem, const std::string& OptionA = "甲") {
  return "== 1\nQ: " + Stem + "\nA: " + OptionA + "\nB: 乙\nAnswer: B\n\n";
}

// Subject 1: 51 questions on 协议 (the last one only in an option); subject 2:
// one with a quote in it and one short answer on 协议; subjects 3-5: none.
std::string Subject1() {
  std::string text;
  // 50 stems hold the keyword, and a 51st holds it only in option A. Subject 1 therefore has 51
  // matches, one more than a page of 50, and the search must look at options as well as stems.
  for (int n = 1; n <= 50; ++n) text += Single("协议第" + std::to_string(n) + "题");
  return text + Single("选项里有", "传输协议");
}

class FindResults : public ::testing::Test {
 protected:
  // Subject 2's chapter holds the stem with a quote and a short-answer question that has no
  // options. Chapters 3 to 5 each hold one question without the keyword.
  FindResults()
      : Bank({{"bank.ini", FiveSubjectIni()},
              {"chapters/1.txt", Subject1()},
              {"chapters/2.txt", Single("O'Reilly 的书") + "== 2\nQ: 简述协议分层\nAnswer: 分层\n\n"},
              {"chapters/3.txt", Single("栈与队列")},
              {"chapters/4.txt", Single("需求分析")},
              {"chapters/5.txt", Single("项目管理")}}) {
    // Info messages are collected in Infos rather than shown, so the not-found message can be
    // checked. The presenter records each test window it is asked to show instead of opening it.
    SetInfoSink([this](const std::string& m) { Infos.push_back(m); });
    TTestWindowPresenter presenter;
    presenter.Show = [this](std::shared_ptr<TfrmBaseForm> Form, const std::string&) {
      Shown.push_back(std::dynamic_pointer_cast<TfrmTest>(Form));
      return std::string("t1");
    };
    SetTestWindowPresenter(presenter);
  }
  // Both hooks are process-wide, so they are reset here to keep later tests from writing into a
  // destroyed fixture.
  ~FindResults() override {
    SetInfoSink(nullptr);
    SetTestWindowPresenter({});
  }

  // Mirrors what the dialog collects: an empty SbjIDs means all five subjects with Options 1;
  // otherwise the listed 1-based IDs are taken in order, with Options 3.
  static TTest_FindOptionRec Option(const std::string& KeyWord, std::vector<int> SbjIDs = {}) {
    TTest_FindOptionRec o;
    o.KeyWord = KeyWord;
    const TTestSubjectArr all = FiveSubjects();
    if (SbjIDs.empty()) {
      o.Subjects = all;
      o.Options = 1;
    } else {
      for (int id : SbjIDs) o.Subjects.push_back(all[static_cast<size_t>(id - 1)]);
      o.Options = 3;
    }
    return o;
  }

  // SetSearch must come before FormCreate, which runs the search and builds the tabs and the first
  // page. Calling Open again re-runs the search on the same window.
  void Open(const TTest_FindOptionRec& O) {
    Form.SetSearch(O);
    Form.FormCreate();
  }

  // Sums up a page as one string: the page caption, the row count, the first two rows at most as
  // [caption title style], then " 下" or " -" for the Next button and "显" or "-" for OK. Example:
  // "当前第1/2页 50行 [...] [...] 下显".
  std::string Page() const {
    std::string s = Form.lblPageInfoCaption + " " + std::to_string(Form.Tests.size()) + "行";
    for (size_t i = 0; i < Form.Tests.size() && i < 2; ++i) {
      const TTestListRow r = Form.lvFindTestData(static_cast<int>(i));
      s += " [" + r.Caption + " " + r.Title + " " + r.Style + "]";
    }
    s += Form.Buttons.Next ? " 下" : " -";
    s += Form.Buttons.OK ? "显" : "-";
    return s;
  }

  // The tab captions in order; the first is always the all-questions tab in the expectations
  // below.
  std::vector<std::string> Tabs() const {
    std::vector<std::string> tabs;
    for (const auto& s : Form.Subjects) tabs.push_back(s.Subject);
    return tabs;
  }

  TFixtureBank Bank;
  TfrmTest_FindShow Form;
  std::vector<std::string> Infos;
  std::vector<std::shared_ptr<TfrmTest>> Shown;
};

// Subject 1 gives 51 matches and subject 2 gives one, 52 in all. Page 1 shows rows 1 to 50, and
// page 2 shows rows 51 and 52, numbered on from page 1. Subjects 3 to 5 have no match, so they get
// no tab.
TEST_F(FindResults, AllSubjectsTabsAreTheSubjectsWithMatchesAndFiftyOneMatchesMakeTwoPages) {
  Open(Option("协议"));
  EXPECT_EQ(Form.SubjectListText, "");
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"全部试题", "网络", "系统"}));
  EXPECT_EQ(Page(), "当前第1/2页 50行 [ 1 协议第1题 单选题] [ 2 协议第2题 单选题] 下显");
  // On the last page the Next button is off and OK stays on.
  Form.btnLastPageClick(ptNextPage);
  EXPECT_EQ(Page(), "当前第2/2页 2行 [ 51 选项里有 单选题] [ 52 简述协议分层 简答题] -显");

  // Tab index 2 is subject 2, since index 0 is the all-questions tab. Its single match is numbered
  // from 1 again.
  Form.tbcSubjectChange(2);
  EXPECT_EQ(Page(), "当前第1/1页 1行 [ 1 简述协议分层 简答题] -显");
  Form.tbcSubjectChange(1);
  EXPECT_EQ(Page(), "当前第1/2页 50行 [ 1 协议第1题 单选题] [ 2 协议第2题 单选题] 下显");
  Form.btnLastPageClick(ptLastPage);  // within the chosen tab
  EXPECT_EQ(Page(), "当前第2/2页 1行 [ 51 选项里有 单选题] -显");
  EXPECT_TRUE(Infos.empty());
}

// With chosen subjects, each chosen subject gets a tab even when it has no match. Subject 4's tab
// shows page 1 of 0 with both buttons off. The not-found message is sent only when that tab is
// opened, not at the first search.
TEST_F(FindResults, ChosenSubjectsAreTheTabsEvenWithoutAMatch) {
  Open(Option("协议", {2, 4}));
  EXPECT_EQ(Form.SubjectListText, "2,4");
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"全部试题", "系统", "软件"}));
  EXPECT_EQ(Page(), "当前第1/1页 1行 [ 1 简述协议分层 简答题] -显");
  EXPECT_TRUE(Infos.empty());

  Form.tbcSubjectChange(2);
  EXPECT_EQ(Page(), "当前第1/0页 0行 --");
  EXPECT_EQ(Infos, std::vector<std::string>{"查找不到关键字=\"协议\"的试题。"});
  // OK on an empty page opens no test window.
  Form.btnOKClick();
  EXPECT_TRUE(Shown.empty());
}

// Matches only in subject 3 give two tabs. Both tabs hold the same rows, so switching between them
// must not read the page again: Tests stays empty after being cleared.
TEST_F(FindResults, MatchesInOneSubjectMakeTwoTabsAndSwitchingReadsNothing) {
  Open(Option("栈与"));
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"全部试题", "数据"}));
  EXPECT_EQ(Page(), "当前第1/1页 1行 [ 1 栈与队列 单选题] -显");
  Form.Tests.clear();  // were the page read again, it would come back
  Form.tbcSubjectChange(1);
  EXPECT_EQ(Form.tbcSubjectTabIndex, 1);
  EXPECT_TRUE(Form.Tests.empty());
}

// A quote in the keyword is matched as literal text. "O'Reilly" finds its stem, the second keyword
// matches nothing and is echoed inside the not-found message, and a third search on the same
// window still finds its row.
TEST_F(FindResults, AQuoteInTheKeywordIsSearchedAsText) {
  Open(Option("O'Reilly"));
  EXPECT_EQ(Page(), "当前第1/1页 1行 [ 1 O'Reilly 的书 单选题] -显");
  Open(Option("'); DROP TABLE AllTest; --"));
  EXPECT_EQ(Page(), "当前第1/0页 0行 --");
  EXPECT_EQ(Infos, std::vector<std::string>{"查找不到关键字=\"'); DROP TABLE AllTest; --\"的试题。"});
  Open(Option("需求"));
  EXPECT_EQ(Page(), "当前第1/1页 1行 [ 1 需求分析 单选题] -显");
}

// OK hands the current page to the presenter as a find test with no chapter and no history, with
// copying turned off, and with the page's questions in its document.
TEST_F(FindResults, ThePageIsTestedWithoutCopyAndANewSearchReplacesTheResults) {
  Open(Option("协议", {2}));
  Form.btnOKClick();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0]->CurrentTest.Caption, "试题查找");
  EXPECT_EQ(Shown[0]->CurrentTest.TestKind, tkFind);
  EXPECT_EQ(Shown[0]->CurrentTest.CptID, NoChapterID);
  EXPECT_EQ(Shown[0]->CurrentTest.OldHistoryID, NoHistoryID);
  EXPECT_FALSE(Shown[0]->CopyAllowed);
  EXPECT_NE(Shown[0]->WebBrowser1.DocumentText.find("简述协议分层"), std::string::npos);

  // The tab is moved first so that the new search can be seen to reset the tab index to 0,
  // together with the keyword, the subject list text and the tabs.
  Form.tbcSubjectChange(1);
  Form.btnFindClick(Option("需求"));
  EXPECT_EQ(Form.SearchKeyWord, "需求");
  EXPECT_EQ(Form.SubjectListText, "");
  EXPECT_EQ(Form.tbcSubjectTabIndex, 0);
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"全部试题", "软件"}));
  EXPECT_EQ(Page(), "当前第1/1页 1行 [ 1 需求分析 单选题] -显");
}

}  // namespace
