// Tests of the chapter practice window: the pictures and the clock caption as
// tables, the tree on a small bank of two sources, the click rules, starting a
// chapter, and a saved test's picture.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "windows/ufrmChapter.h"
#include "support/TestHelpers.h"

namespace {

// --- Pure rules --------------------------------------------------------------

TEST(ChapterPictures, NodeShowsItsSelectedPictureOnlyWhileSelected) {
  struct Case {
    const char* What;
    int Image, SelectedImage;
    bool Selected;
    int Shown;
  } cases[] = {
      {"collapsed folder", cpFolderClosed, cpFolderOpen, false, cpFolderClosed},
      {"selected folder", cpFolderClosed, cpFolderOpen, true, cpFolderOpen},
      {"new chapter", cpChapterNew, cpChapterSelected, false, cpChapterNew},
      {"selected new chapter", cpChapterNew, cpChapterSelected, true, cpChapterSelected},
      {"practised chapter", cpChapterDone, cpChapterSelected, false, cpChapterDone},
      {"chapter just saved, still selected", cpChapterDone, cpChapterDone, true, cpChapterDone},
  };
  for (const auto& c : cases) EXPECT_EQ(NodePicture(c.Image, c.SelectedImage, c.Selected), c.Shown) << c.What;
}

TEST(ChapterPictures, PractisedOnceOrMoreShowsDone) {
  const std::pair<int, int> cases[] = {{-1, cpChapterNew}, {0, cpChapterNew}, {1, cpChapterDone}, {7, cpChapterDone}};
  for (auto [tested, picture] : cases) EXPECT_EQ(ChapterPicture(tested), picture) << tested;
}

TEST(ChapterCaption, ElapsedTimeOfTheLatestStart) {
  const TDateTime start = EncodeDateTime(2024, 5, 1, 23, 59, 30);
  struct Case {
    const char* What;
    TDateTime Now, Start;
    std::string Caption;
  } cases[] = {
      {"no chapter started yet", start, 0, "专业题库"},
      {"at the start", start, start, "题库练习　答题耗时：00小时00分00秒"},
      {"over midnight", start + EncodeTime(0, 1, 5), start, "题库练习　答题耗时：00小时01分05秒"},
      {"a begun second is not counted", start + EncodeTime(1, 2, 3, 999), start, "题库练习　答题耗时：01小时02分03秒"},
      {"hours wrap after a day", start + 1 + EncodeTime(2, 0, 0), start, "题库练习　答题耗时：02小时00分00秒"},
      {"a clock set back shows the time part", start - EncodeTime(0, 0, 10), start,
       "题库练习　答题耗时：00小时00分10秒"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedCaption(c.Now, c.Start), c.Caption) << c.What;
}

// --- The window on a bank ----------------------------------------------------

// Two sources; the first has chapters in two subjects, the second in one.
// CptIDs: 1 网络基础, 2 操作系统 (source 1, subject 1), 3 数据结构 (source 1,
// subject 2), 4 模拟一 (source 2, subject 1).
const char* const TwoSourceIni =
    "[AppInfo]\nAppName = 测试\nAppEName = LorvaneTest\nAppVersion = 1\n"
    "[Source 1]\nName = 历年考点\n[Source 2]\nName = 模拟试题\n"
    "[Subject 1]\nName = 计算机系统\n[Subject 2]\nName = 程序设计\n"
    "[Style 1]\nName = 单选题\nType = ATEST\n"
    "[Style 2]\nName = 判断题\nType = PDTEST\n"
    "[Chapter 1]\nSource = 1\nSubject = 1\nName = 网络基础\nFile = chapters/1.txt\n"
    "[Chapter 2]\nSource = 1\nSubject = 1\nName = 操作系统\nFile = chapters/2.txt\n"
    "[Chapter 3]\nSource = 1\nSubject = 2\nName = 数据结构\nFile = chapters/3.txt\n"
    "[Chapter 4]\nSource = 2\nSubject = 1\nName = 模拟一\nFile = chapters/4.txt\n";

const char* const OneQuestion =
    "== 1\nQ: 一个字节有几位\nA: 4\nB: 8\nAnswer: B\n\n== 2\nQ: 栈是先进后出的\nA: 对\nB: 错\nAnswer: A\n";

class ChapterWindow : public ::testing::Test {
 protected:
  ChapterWindow()
      : Bank({{"bank.ini", TwoSourceIni},
              {"chapters/1.txt", OneQuestion},
              {"chapters/2.txt", OneQuestion},
              {"chapters/3.txt", OneQuestion},
              {"chapters/4.txt", OneQuestion}}) {
    SetInfoSink([this](const std::string& m) { Infos.push_back(m); });
    LastPracticeStartTime() = 0;
    Form.Handle = "w1";
    // What the docked test window was given each time it was shown.
    TTestWindowPresenter presenter;
    presenter.Dock = [this](std::shared_ptr<TfrmTest> Test) {
      Docked.push_back(Test->CurrentTest);
      EXPECT_EQ(Test, Form.TestWindow);
      EXPECT_TRUE(Test->Docked);
      EXPECT_EQ(Test->HostHandle, "w1");
      EXPECT_EQ(Test->HostControl, "Panel3");
      EXPECT_FALSE(Test->CopyAllowed);
      return std::string("w2");
    };
    SetTestWindowPresenter(presenter);
  }
  ~ChapterWindow() override {
    SetInfoSink(nullptr);
    SetTestWindowPresenter({});
  }

  void SetLast(int CptID) {
    ExecOnFile(Bank.DbFileName(), "UPDATE UserSetting SET LastCptID=" + std::to_string(CptID));
  }

  // The tree as the learner sees it: one line per visible node, indented by
  // level, with the picture shown and "*" on the selection.
  std::string Shown() const {
    std::string out;
    std::function<void(const std::vector<std::unique_ptr<TChapterNode>>&, int)> walk = [&](const auto& list,
                                                                                           int depth) {
      for (const auto& n : list) {
        const bool sel = Form.TreeView1.Selected == n.get();
        out += std::string(depth * 2, ' ') + n->Text + " " +
               std::to_string(NodePicture(n->ImageIndex, n->SelectedIndex, sel)) + (sel ? "*" : "") + "\n";
        if (n->Expanded) walk(n->Children, depth + 1);
      }
    };
    walk(Form.TreeView1.Items(), 0);
    return out;
  }

  // The node of a caption, or of a path "source/subject/chapter" where the
  // caption alone is ambiguous; the first match in tree order.
  TChapterNode& Node(const std::string& Path) const {
    const auto slash = Path.find('/');
    const std::string first = Path.substr(0, slash);
    std::function<TChapterNode*(const std::vector<std::unique_ptr<TChapterNode>>&)> find =
        [&](const auto& list) -> TChapterNode* {
      for (const auto& n : list) {
        if (n->Text == first) return n.get();
        if (auto* f = find(n->Children)) return f;
      }
      return nullptr;
    };
    TChapterNode* n = find(Form.TreeView1.Items());
    for (size_t from = slash; n && from != std::string::npos;) {
      const auto next = Path.find('/', from + 1);
      const std::string part = Path.substr(from + 1, next == std::string::npos ? next : next - from - 1);
      TChapterNode* child = nullptr;
      for (const auto& c : n->Children)
        if (c->Text == part) child = c.get();
      n = child;
      from = next;
    }
    if (!n) throw std::runtime_error("no node " + Path);
    return *n;
  }

  void Click(const std::string& Text) { Form.TreeView1MouseDown(mbLeft, &Node(Text)); }

  TFixtureBank Bank;
  TfrmChapter Form;
  std::vector<std::string> Infos;
  std::vector<TTestHistoryRec> Docked;
};

TEST_F(ChapterWindow, WithoutARememberedChapterTheFirstSourceOpensAndPractiseAsksForAChapter) {
  Form.FormCreate();
  EXPECT_EQ(Shown(),
            "历年考点 1\n"
            "  计算机系统 0\n"
            "  程序设计 0\n"
            "模拟试题 0\n");
  EXPECT_EQ(Form.Current.Level, 0);
  EXPECT_EQ(Form.Current.SrcID, 1);
  EXPECT_EQ(Form.Caption, "专业题库");

  Form.btnOKClick();
  EXPECT_EQ(Infos, std::vector<std::string>{"请选择您要练习的章节"});
  Form.TreeView1DblClick();
  EXPECT_TRUE(Docked.empty());
}

TEST_F(ChapterWindow, TheRememberedChapterIsSelectedAndPractiseStartsIt) {
  ExecOnFile(Bank.DbFileName(), "UPDATE Chapter SET TestedNum=2 WHERE CptID=1");
  SetLast(3);
  Form.FormCreate();
  EXPECT_EQ(Shown(),
            "历年考点 1\n"
            "  计算机系统 0\n"
            "  程序设计 1\n"
            "    数据结构 3*\n"
            "模拟试题 0\n");

  Form.btnOKClick();
  ASSERT_EQ(Docked.size(), 1u);
  const TTestHistoryRec& rec = Docked[0];
  EXPECT_EQ(rec.Caption, "数据结构");
  EXPECT_EQ(rec.CptID, 3);
  EXPECT_EQ(rec.OldHistoryID, NoHistoryID);
  EXPECT_EQ(rec.TestKind, tkChapter);
  EXPECT_EQ(rec.HistoryID, 0);
  EXPECT_EQ(rec.ReplyStartTime, 0);
  const std::string& page = Form.TestWindow->WebBrowser1.DocumentText;
  EXPECT_NE(page.find("数据结构"), std::string::npos);
  EXPECT_NE(page.find("一个字节有几位"), std::string::npos);
  EXPECT_TRUE(Infos.empty());

  // The clock counts from this start, and a window opened later goes on
  // counting from it.
  EXPECT_GT(Form.PracticeStartTime, 0);
  Form.tmrTestTimeTimer(Form.PracticeStartTime + EncodeTime(0, 3, 7));
  EXPECT_EQ(Form.Caption, "题库练习　答题耗时：00小时03分07秒");
  TfrmChapter later;
  EXPECT_EQ(later.PracticeStartTime, Form.PracticeStartTime);
}

TEST_F(ChapterWindow, ARememberedChapterThatIsGoneLeavesOnlyTheSources) {
  SetLast(99);
  Form.FormCreate();
  EXPECT_EQ(Infos, std::vector<std::string>{"表Chapter不存在[CptID]=99的数据，请检查"});
  EXPECT_EQ(Shown(), "历年考点 0\n模拟试题 0\n");
  Infos.clear();
  Form.btnOKClick();
  EXPECT_EQ(Infos, std::vector<std::string>{"请选择您要练习的章节"});
}

// "继续练习" of the main page as the bank gives it: where it leads and how
// far the learner got, counted from the questions' marks.
TEST(ChapterMainPage, ContinueTellsWhereTheLastPracticeStopped) {
  struct Case {
    const char* What;
    const char* Setup;  // SQL run on the bank first ("" none)
    int Last;           // LastCptID
    bool Exists;
    std::string Chapter, Progress;
  } cases[] = {
      {"no chapter practised yet", "", -1, false, "从第一章开始", ""},
      {"nothing tried in it yet", "", 3, true, "数据结构", "已做 0/2 题"},
      {"one of its two questions tried",
       "UPDATE AllTest SET TestedNum=2 WHERE AllTestID=(SELECT MIN(AllTestID) FROM AllTest WHERE CptID=3)", 3, true,
       "数据结构", "已做 1/2 题"},
      {"every question tried, other chapters not counted", "UPDATE AllTest SET TestedNum=1", 3, true, "数据结构",
       "已做 2/2 题"},
      {"a chapter without questions", "DELETE FROM AllTest WHERE CptID=3", 3, true, "数据结构", "本章暂无试题"},
      {"a chapter since removed from the bank", "", 99, false, "上次练习的章节已不在题库中", ""},
  };
  for (const auto& c : cases) {
    TFixtureBank bank({{"bank.ini", TwoSourceIni},
                       {"chapters/1.txt", OneQuestion},
                       {"chapters/2.txt", OneQuestion},
                       {"chapters/3.txt", OneQuestion},
                       {"chapters/4.txt", OneQuestion}});
    if (*c.Setup) ExecOnFile(bank.DbFileName(), c.Setup);
    ExecOnFile(bank.DbFileName(), "UPDATE UserSetting SET LastCptID=" + std::to_string(c.Last));
    const TLastChapter last = ReadLastChapter();
    EXPECT_EQ(last.CptID, c.Last) << c.What;
    EXPECT_EQ(last.Exists, c.Exists) << c.What;
    const TContinueText text = ContinueText(last);
    EXPECT_EQ(text.Chapter, c.Chapter) << c.What;
    EXPECT_EQ(text.Progress, c.Progress) << c.What;
  }
}

TEST_F(ChapterWindow, ClicksKeepOneBranchOpenPerLevelAndToggleTheLastClickedNode) {
  Form.FormCreate();
  struct Step {
    const char* Click;
    std::string Tree;
  } steps[] = {
      {"计算机系统",  // first click on a subject: its chapters load and open
       "历年考点 1\n  计算机系统 1*\n    网络基础 2\n    操作系统 2\n  程序设计 0\n模拟试题 0\n"},
      {"程序设计",  // a sibling closes the open subject
       "历年考点 1\n  计算机系统 0\n  程序设计 1*\n    数据结构 2\n模拟试题 0\n"},
      {"程序设计",  // the last clicked node again: it closes
       "历年考点 1\n  计算机系统 0\n  程序设计 1*\n模拟试题 0\n"},
      {"程序设计",  // ... and opens
       "历年考点 1\n  计算机系统 0\n  程序设计 1*\n    数据结构 2\n模拟试题 0\n"},
      {"模拟试题",  // another source closes the first with all its subjects
       "历年考点 0\n模拟试题 1*\n  计算机系统 0\n"},
      {"历年考点",  // reopening shows the subjects closed
       "历年考点 1*\n  计算机系统 0\n  程序设计 0\n模拟试题 0\n"},
      {"历年考点", "历年考点 1*\n模拟试题 0\n"},
  };
  for (const auto& s : steps) {
    Click(s.Click);
    EXPECT_EQ(Shown(), s.Tree) << "after clicking " << s.Click;
  }
  EXPECT_EQ(Form.Current.Level, 0);
  EXPECT_EQ(Form.Current.SrcID, 1);
  // Chapters already loaded are not loaded twice.
  Click("历年考点");
  Click("程序设计");
  EXPECT_EQ(Node("程序设计").Children.size(), 1u);
}

TEST_F(ChapterWindow, TheKeysWalkTheTreeOpenBranchesAndStartAChapter) {
  Form.FormCreate();
  struct Step {
    const char* Key;
    std::string Tree;
  } steps[] = {
      {"ArrowDown",  // nothing selected yet: the first row
       "历年考点 1*\n  计算机系统 0\n  程序设计 0\n模拟试题 0\n"},
      {"ArrowDown", "历年考点 1\n  计算机系统 1*\n  程序设计 0\n模拟试题 0\n"},
      {"ArrowRight",  // a closed subject loads its chapters and opens
       "历年考点 1\n  计算机系统 1*\n    网络基础 2\n    操作系统 2\n  程序设计 0\n模拟试题 0\n"},
      {"ArrowRight",  // an open one hands on to its first child
       "历年考点 1\n  计算机系统 1\n    网络基础 3*\n    操作系统 2\n  程序设计 0\n模拟试题 0\n"},
      {"End", "历年考点 1\n  计算机系统 1\n    网络基础 2\n    操作系统 2\n  程序设计 0\n模拟试题 1*\n"},
      {"ArrowDown",  // the last row stays
       "历年考点 1\n  计算机系统 1\n    网络基础 2\n    操作系统 2\n  程序设计 0\n模拟试题 1*\n"},
      {"Enter",  // a source opens, never loaded before; the open one closes
       "历年考点 0\n模拟试题 1*\n  计算机系统 0\n"},
      {" ", "历年考点 0\n模拟试题 1*\n"},
      {"Home", "历年考点 1*\n模拟试题 0\n"},
      {"ArrowRight", "历年考点 1*\n  计算机系统 0\n  程序设计 0\n模拟试题 0\n"},
      {"ArrowUp",  // already the first row
       "历年考点 1*\n  计算机系统 0\n  程序设计 0\n模拟试题 0\n"},
      {"ArrowLeft",  // an open node closes
       "历年考点 1*\n模拟试题 0\n"},
  };
  for (const auto& s : steps) {
    EXPECT_TRUE(Form.TreeView1KeyDown(s.Key));
    EXPECT_EQ(Shown(), s.Tree) << "after " << s.Key;
  }
  EXPECT_FALSE(Form.TreeView1KeyDown("a"));
  EXPECT_FALSE(Form.TreeView1KeyDown("Tab"));

  // Left from a chapter goes to its subject; Enter on a chapter starts it.
  for (const char* key : {"ArrowRight", "ArrowDown", "ArrowDown", "ArrowRight", "ArrowRight", "ArrowLeft"})
    Form.TreeView1KeyDown(key);
  EXPECT_EQ(Form.TreeView1.Selected, &Node("程序设计"));
  EXPECT_TRUE(Docked.empty());
  Form.TreeView1KeyDown("ArrowDown");
  Form.TreeView1KeyDown("Enter");
  ASSERT_EQ(Docked.size(), 1u);
  EXPECT_EQ(Docked[0].Caption, "数据结构");
  EXPECT_TRUE(Infos.empty());
}

TEST_F(ChapterWindow, OnlyTheLeftButtonAndANodeCount) {
  Form.FormCreate();
  const std::string before = Shown();
  Form.TreeView1MouseDown(mbRight, &Node("程序设计"));
  Form.TreeView1MouseDown(mbMiddle, &Node("模拟试题"));
  Form.TreeView1MouseDown(mbLeft, nullptr);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Form.Current.SrcID, 1);
  EXPECT_EQ(Form.Current.Level, 0);
}

TEST_F(ChapterWindow, DoubleClickTogglesAFolderOnceAndStartsOnlyAChapter) {
  Form.FormCreate();  // 历年考点 open and last clicked, its subjects closed
  struct Step {
    const char* Folder;
    std::string Tree;
  } steps[] = {
      {"计算机系统",  // closed: opens (and stays open)
       "历年考点 1\n  计算机系统 1*\n    网络基础 2\n    操作系统 2\n  程序设计 0\n模拟试题 0\n"},
      {"计算机系统",  // open and last clicked: closes
       "历年考点 1\n  计算机系统 1*\n  程序设计 0\n模拟试题 0\n"},
      {"历年考点",  // open but not the last clicked: its first press keeps it open, the double click closes it
       "历年考点 1*\n模拟试题 0\n"},
      {"历年考点",  // closed and last clicked: opens
       "历年考点 1*\n  计算机系统 0\n  程序设计 0\n模拟试题 0\n"},
  };
  for (const auto& s : steps) {
    Form.TreeView1MouseDown(mbLeft, &Node(s.Folder), 1);  // the two presses of a double click
    Form.TreeView1MouseDown(mbLeft, &Node(s.Folder), 2);
    Form.TreeView1DblClick();
    EXPECT_EQ(Shown(), s.Tree) << "after a double click on " << s.Folder;
  }
  EXPECT_TRUE(Docked.empty());
  EXPECT_TRUE(Infos.empty());

  // A second press on another node than the first is a click of its own.
  Form.TreeView1MouseDown(mbLeft, &Node("计算机系统"), 2);
  EXPECT_EQ(Shown(), "历年考点 1\n  计算机系统 1*\n    网络基础 2\n    操作系统 2\n  程序设计 0\n模拟试题 0\n");

  Click("操作系统");
  Form.TreeView1MouseDown(mbLeft, &Node("操作系统"), 2);
  Form.TreeView1DblClick();
  ASSERT_EQ(Docked.size(), 1u);
  EXPECT_EQ(Docked[0].CptID, 2);
  EXPECT_EQ(Shown(), "历年考点 1\n  计算机系统 1\n    网络基础 2\n    操作系统 3*\n  程序设计 0\n模拟试题 0\n");
}

TEST_F(ChapterWindow, ASavedTestMarksItsChapterAtOnce) {
  SetLast(1);
  Form.FormCreate();
  Form.WMTestSaved();  // nothing docked yet: nothing changes
  EXPECT_EQ(Node("网络基础").ImageIndex, cpChapterNew);

  Form.btnOKClick();
  Form.WMTestSaved();
  EXPECT_EQ(Shown(), "历年考点 1\n  计算机系统 1\n    网络基础 4*\n    操作系统 2\n  程序设计 0\n模拟试题 0\n");

  // The learner looks at another chapter before saving a second test: the
  // chapter practised turns, not the one clicked last.
  Click("操作系统");
  Form.StartChapterTest(2);
  Click("网络基础");
  Form.WMTestSaved();
  EXPECT_EQ(Shown(), "历年考点 1\n  计算机系统 1\n    网络基础 4*\n    操作系统 4\n  程序设计 0\n模拟试题 0\n");
}

// A start that would replace a docked test holding replies not saved waits
// for the learner's "是"; an untouched or just saved test gives way at once.
TEST_F(ChapterWindow, AStartThatWouldLoseRepliesAsksFirst) {
  SetLast(1);
  Form.FormCreate();
  Form.TakeDockedReplies("");
  Form.btnOKClick();  // nothing docked yet
  ASSERT_EQ(Docked.size(), 1u);
  Click("操作系统");

  // Untouched: another chapter replaces it without a question.
  Form.TakeDockedReplies("");
  Form.btnOKClick();
  ASSERT_EQ(Docked.size(), 2u);
  EXPECT_TRUE(Form.StartQuestion.empty());

  // A reply entered: nothing is built until the question is answered.
  const std::string before = Form.TestWindow->WebBrowser1.DocumentText;
  Click("网络基础");
  Form.TakeDockedReplies(R"([["ID_3_NoChildTable_0_1_Reply","","+B"]])");
  Form.btnOKClick();
  EXPECT_EQ(Docked.size(), 2u);
  EXPECT_EQ(Form.StartQuestion, "当前试题还有未保存的作答，开始练习“网络基础”会放弃这些作答，是否继续？");
  EXPECT_EQ(Form.TestWindow->WebBrowser1.DocumentText, before);
  EXPECT_EQ(Form.TestCptID, 2);

  // "否", then another action: the start that waited is gone for good.
  Form.TakeDockedReplies(R"([["ID_3_NoChildTable_0_1_Reply","","+B"]])");
  EXPECT_TRUE(Form.StartQuestion.empty());
  Form.ConfirmStart();
  EXPECT_EQ(Docked.size(), 2u);

  // "是": the chapter starts.
  Form.TreeView1DblClick();
  EXPECT_FALSE(Form.StartQuestion.empty());
  Form.ConfirmStart();
  ASSERT_EQ(Docked.size(), 3u);
  EXPECT_EQ(Docked.back().CptID, 1);
  EXPECT_TRUE(Form.StartQuestion.empty());

  // Marked and saved with these replies: nothing is lost, no question; the
  // same page changed after saving asks again.
  const std::string replies = R"([["ID_1_NoChildTable_0_1_Reply","+B"]])";
  Form.TestWindow->WebBrowser1BeforeNavigate2("", "ID_1_NoChildTable_0_1_Reply=B&ID_1_NoChildTable_0_1_Answer=B",
                                              replies);
  Form.TakeDockedReplies(replies);
  Form.btnOKClick();
  EXPECT_FALSE(Form.StartQuestion.empty()) << "marked, but not saved";
  ASSERT_GT(Form.TestWindow->SaveMarkedTest(), 0);
  Form.TakeDockedReplies(R"([["ID_1_NoChildTable_0_1_Reply","+A"]])");
  Form.btnOKClick();
  EXPECT_FALSE(Form.StartQuestion.empty()) << "changed after saving";
  Form.TakeDockedReplies(replies);
  Form.btnOKClick();
  EXPECT_TRUE(Form.StartQuestion.empty());
  EXPECT_EQ(Docked.size(), 4u);
}

TEST_F(ChapterWindow, AChapterWithoutQuestionsKeepsTheDockedTest) {
  ExecOnFile(Bank.DbFileName(),
             "INSERT INTO Chapter (CptID, SrcID, SbjID, Chapter, Sortid, TestedNum) VALUES (5, 2, 1, '空章', 9, 0)");
  SetLast(1);
  Form.FormCreate();
  Form.btnOKClick();
  const TDateTime started = Form.PracticeStartTime;
  Click("模拟试题");
  Click("模拟试题/计算机系统");
  Click("模拟试题/计算机系统/空章");
  try {
    Form.btnOKClick();
    FAIL() << "a chapter without questions started";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), "此章节暂无试题。");
  }
  EXPECT_EQ(Docked.size(), 1u);
  EXPECT_EQ(Form.TestCptID, 1);
  EXPECT_EQ(Form.PracticeStartTime, started);
}

TEST(ChapterWindowEmpty, ABankWithoutChaptersGivesAnEmptyTree) {
  TFixtureBank bank({{"bank.ini",
                      "[AppInfo]\nAppName = 空\nAppEName = LorvaneTest\nAppVersion = 1\n"
                      "[Source 1]\nName = 来源\n[Subject 1]\nName = 科目\n[Style 1]\nName = 单选题\nType = ATEST\n"}});
  std::vector<std::string> infos;
  SetInfoSink([&](const std::string& m) { infos.push_back(m); });
  TfrmChapter form;
  form.FormCreate();
  EXPECT_TRUE(form.TreeView1.Empty());
  form.btnOKClick();
  form.TreeView1DblClick();
  SetInfoSink(nullptr);
  EXPECT_EQ(infos, std::vector<std::string>{"请选择您要练习的章节"});
}

}  // namespace
