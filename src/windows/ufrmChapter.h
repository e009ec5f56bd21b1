// ufrmChapter: the chapter practice window — the tree source → subject →
// chapter read lazily from the catalogue, what a click, a double click and
// "练习" do, the test of the chosen chapter docked on the right, and the
// window's elapsed-time caption.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "answer/ufrmTest.h"
#include "shell/dtTest.h"
#include "shell/ufrmBaseForm.h"
#include "shell/ufrmMain.h"

/// What a tree node stands for. Level 0 source, 1 subject, 2 chapter; the
/// ids below the node's level are 0.
struct TChapterNodeRec {
  int SrcID = 0;
  int SbjID = 0;
  int CptID = 0;
  uint8_t Level = 0;
};

/// The pictures of TreeImageList, by index.
enum TChapterPicture : int {
  cpFolderClosed = 0,     // source or subject, collapsed (and when first added)
  cpFolderOpen = 1,       // source or subject, expanded; their selected picture
  cpChapterNew = 2,       // chapter never practised
  cpChapterSelected = 3,  // selected picture of every chapter not just saved
  cpChapterDone = 4,      // chapter practised at least once
};
constexpr int ChapterPictureCount = 5;

/// The picture a node with these indexes shows: its selected picture while it
/// is the tree's selection, else its normal one.
int NodePicture(int ImageIndex, int SelectedIndex, bool IsSelected);
/// The normal picture of a chapter that has been practised TestedNum times.
int ChapterPicture(int TestedNum);

class TChapterNode {
 public:
  int Id = 0;  // unique within its tree: how the view names the node
  std::string Text;
  TChapterNodeRec Rec;
  int ImageIndex = cpFolderClosed;
  int SelectedIndex = cpFolderOpen;
  bool Expanded = false;
  TChapterNode* Parent = nullptr;
  std::vector<std::unique_ptr<TChapterNode>> Children;

  bool HasChildren() const { return !Children.empty(); }
};

/// The tree control TreeView1: nodes, their expansion and the selection.
/// Expanding or collapsing a node that changes state reports it through
/// OnExpanded / OnCollapsed (a call that changes nothing reports nothing);
/// a node without children never expands.
class TChapterTree {
 public:
  std::function<void(TChapterNode&)> OnExpanded;
  std::function<void(TChapterNode&)> OnCollapsed;

  void Clear();
  /// A new node under Parent (nullptr: a top-level node), added last.
  TChapterNode& Add(TChapterNode* Parent, const std::string& Text, const TChapterNodeRec& Rec, int ImageIndex,
                    int SelectedIndex);
  /// Expands Node only (its children keep their own state).
  void Expand(TChapterNode& Node);
  /// Collapses Node; Recurse: its descendants too.
  void Collapse(TChapterNode& Node, bool Recurse);

  /// The node of that id, nullptr when there is none.
  TChapterNode* Find(int Id) const;
  /// The chapter node of CptID among the loaded nodes, nullptr when none.
  TChapterNode* FindChapter(int CptID) const;
  const std::vector<std::unique_ptr<TChapterNode>>& Items() const { return roots_; }
  bool Empty() const { return roots_.empty(); }
  /// The siblings of Node: the top-level nodes, or its parent's children.
  const std::vector<std::unique_ptr<TChapterNode>>& Siblings(const TChapterNode& Node) const;

  TChapterNode* Selected = nullptr;  // the tree's selection (highlighted)

 private:
  std::vector<std::unique_ptr<TChapterNode>> roots_;
  int nextId_ = 0;
};

/// The caption while the learner practises: Now − Start formatted as
/// "题库练习　答题耗时：hh小时nn分ss秒" (hours of the day part, as a
/// date-time pattern does). Start == 0 (no chapter started yet): the window's
/// own caption "专业题库".
std::string ElapsedCaption(TDateTime Now, TDateTime Start);

/// The mouse buttons of a tree click.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

class TfrmChapter : public TfrmBaseForm {
 public:
  TfrmChapter();
  const char* ClassName() const override { return "TfrmChapter"; }

  static constexpr const char* WindowCaption = "专业题库";
  static constexpr const char* Panel3Caption = "请双击左边相应章节进行测试";
  static constexpr const char* btnOKCaption = "练习";
  static constexpr const char* CloseQuestion = "退出此次题库练习吗？";
  static constexpr const char* NoChapterMessage = "请选择您要练习的章节";
  static constexpr const char* ReplaceQuestion = "当前试题还有未保存的作答，开始练习“%s”会放弃这些作答，是否继续？";
  static constexpr const char* HostControl = "Panel3";  // where the test docks
  static constexpr int Panel2Width = 169;               // pixels, the tree's side
  static constexpr int TreeIndent = 23;

  /// Fills the tree with the sources and chooses the remembered chapter
  /// (selected) or else opens the first source. A remembered chapter that no
  /// longer exists shows the catalogue's message and leaves nothing chosen.
  void FormCreate();
  /// Frees the tree; the window is closing (the close question was answered
  /// Yes by then).
  void FormClose();

  /// A press of Button on Node (nullptr: outside every node). ClickCount is
  /// the press's place in a run of quick presses (the browser's count, from
  /// 1): an even count on the node of the press before is the second press of
  /// a double click, which leaves a folder toggled once against its state
  /// before the first press (open a closed one, close an open one) instead
  /// of toggling it back.
  void TreeView1MouseDown(TMouseButton Button, TChapterNode* Node, int ClickCount = 1);
  /// After the mouse-downs of a double click: a chosen chapter starts its
  /// test; anything else does nothing.
  void TreeView1DblClick();
  /// "练习": a chosen chapter starts its test, else "请选择您要练习的章节".
  void btnOKClick();
  /// A key pressed while the tree has the focus, by its DOM key name, so
  /// that the tree works without a mouse:
  ///   ArrowDown / ArrowUp / Home / End  select the next / previous / first /
  ///     last visible node (nothing selected: Down and Home take the first,
  ///     Up and End the last);
  ///   ArrowRight  a closed node opens as a first click opens it (its
  ///     children loaded, its open siblings closed); an open one hands the
  ///     selection to its first child;
  ///   ArrowLeft  an open node closes with its descendants; a closed one
  ///     hands the selection to its parent;
  ///   " " (Space)  the same as a click on the selected node;
  ///   Enter  a chapter starts its test, any other node opens or closes.
  /// A node the keys select is the chosen one, as after a click. Returns
  /// false for any other key (the tree leaves it to the window).
  bool TreeView1KeyDown(const std::string& Key);
  /// The docked test's result was saved: its chapter shows as practised.
  void WMTestSaved();
  /// Every second: the caption shows the time since the latest start.
  void tmrTestTimeTimer();
  void tmrTestTimeTimer(TDateTime Now);

  /// Builds the chapter's page and docks it, in TestWindow, into Panel3 of
  /// this window (Handle), replacing the test shown there; the practice clock
  /// restarts. A builder error leaves the docked test as it was. When the
  /// docked test holds replies not saved (DockedReplies) nothing is built:
  /// the start waits with StartQuestion for ConfirmStart.
  void StartChapterTest(int CptID);
  /// Before an action that may start a test (练习, a double click, Enter):
  /// Replies is the view's account of the docked test's replies ("" none);
  /// a start that waited is dropped.
  void TakeDockedReplies(const std::string& Replies);
  /// "是" to StartQuestion: the waiting start goes ahead, the docked test
  /// and its replies give way. Nothing waiting: nothing happens.
  void ConfirmStart();

  void LoadSources();
  bool SelectLastChapter();
  void SelectFirstSource();
  void LoadSubjects(int SrcID, TChapterNode& Node);
  void LoadChapters(int SrcID, int SbjID, TChapterNode& Node);
  void CollapseSiblings(TChapterNode& Node);

  TChapterTree TreeView1;
  TChapterNodeRec Current;  // the chosen node's record (all zero: none)
  TChapterNode* LastClicked = nullptr;
  TDateTime PracticeStartTime = 0;  // 0 until a chapter is started
  int TestCptID = NoChapterID;      // the chapter of the docked test
  std::string DockedReplies;        // the view's account of the docked test's replies
  std::string StartQuestion;        // asked before a start that would lose replies ("" none)
  int PendingCptID = NoChapterID;   // the chapter whose start waits for StartQuestion

  /// The one test window of this window, created with it; the tests of the
  /// chapters started dock into Panel3 one after another.
  std::shared_ptr<TfrmTest> TestWindow = std::make_shared<TfrmTest>();
  std::string Handle;  // this window's id, which the docked test reports to

 private:
  void Open(TChapterNode& Node);
  std::vector<TChapterNode*> VisibleNodes() const;
  void TreeView1Expanded(TChapterNode& Node);
  void TreeView1Collapsed(TChapterNode& Node);
  void Choose(TChapterNode& Node);

  // The node of the latest first press and whether it was open before it.
  TChapterNode* pressNode_ = nullptr;
  bool pressWasExpanded_ = false;
};

/// The chapter practised last with how far the learner got in it, for the
/// main page's "继续练习" (UserSetting.LastCptID; CptID -1 when none). Throws
/// as the database layer does when the bank cannot be read.
TLastChapter ReadLastChapter();

/// The start time of the latest chapter practice of the process (0 none): a
/// window opened later continues to show the time since then.
TDateTime& LastPracticeStartTime();
