// ufrmChapter: the chapter practice window's logic (tree, clicks, starting a
// chapter test, the clock caption).
#include "windows/ufrmChapter.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>

#include "shell/prg.h"
#include "storage/clsTestChapter.h"
#include "storage/clsTestUserSetting.h"
#include "testbuild/clsCreateTest_Chapter.h"

// --- Pictures and caption ----------------------------------------------------

int NodePicture(int ImageIndex, int SelectedIndex, bool IsSelected) { return IsSelected ? SelectedIndex : ImageIndex; }

int ChapterPicture(int TestedNum) { return TestedNum < 1 ? cpChapterNew : cpChapterDone; }

std::string ElapsedCaption(TDateTime Now, TDateTime Start) {
  if (Start == 0) return TfrmChapter::WindowCaption;
  // A date-time pattern shows the time of day of the difference: the
  // seconds begun are not counted, hours wrap at a day, and a clock set back
  // shows the time part of the negative value (learners know the caption
  // this way, so it is kept).
  const double diff = Now - Start;
  const long long ms = std::llround(std::fabs(diff - std::trunc(diff)) * 86400000.0);
  const long long secs = ms / 1000 % 86400;
  return Format("题库练习　答题耗时：%02lld小时%02lld分%02lld秒", secs / 3600, secs / 60 % 60, secs % 60);
}

TDateTime& LastPracticeStartTime() {
  static TDateTime start = 0;
  return start;
}

// --- TChapterTree ------------------------------------------------------------

void TChapterTree::Clear() {
  Selected = nullptr;
  roots_.clear();
}

TChapterNode& TChapterTree::Add(TChapterNode* Parent, const std::string& Text, const TChapterNodeRec& Rec,
                                int ImageIndex, int SelectedIndex) {
  auto node = std::make_unique<TChapterNode>();
  node->Id = ++nextId_;
  node->Text = Text;
  node->Rec = Rec;
  node->ImageIndex = ImageIndex;
  node->SelectedIndex = SelectedIndex;
  node->Parent = Parent;
  auto& list = Parent ? Parent->Children : roots_;
  list.push_back(std::move(node));
  return *list.back();
}

void TChapterTree::Expand(TChapterNode& Node) {
  if (Node.Expanded || !Node.HasChildren()) return;
  Node.Expanded = true;
  if (OnExpanded) OnExpanded(Node);
}

void TChapterTree::Collapse(TChapterNode& Node, bool Recurse) {
  if (Recurse)
    for (auto& child : Node.Children) Collapse(*child, true);
  if (!Node.Expanded) return;
  Node.Expanded = false;
  if (OnCollapsed) OnCollapsed(Node);
}

namespace {

template <class Pred>
TChapterNode* FindIn(const std::vector<std::unique_ptr<TChapterNode>>& List, const Pred& P) {
  for (const auto& n : List) {
    if (P(*n)) return n.get();
    if (TChapterNode* found = FindIn(n->Children, P)) return found;
  }
  return nullptr;
}

}  // namespace

TChapterNode* TChapterTree::Find(int Id) const {
  return FindIn(roots_, [Id](const TChapterNode& n) { return n.Id == Id; });
}

TChapterNode* TChapterTree::FindChapter(int CptID) const {
  return FindIn(roots_, [CptID](const TChapterNode& n) { return n.Rec.Level == 2 && n.Rec.CptID == CptID; });
}

const std::vector<std::unique_ptr<TChapterNode>>& TChapterTree::Siblings(const TChapterNode& Node) const {
  return Node.Parent ? Node.Parent->Children : roots_;
}

// --- TfrmChapter -------------------------------------------------------------

TfrmChapter::TfrmChapter() {
  Caption = WindowCaption;
  TreeView1.OnExpanded = [this](TChapterNode& n) { TreeView1Expanded(n); };
  TreeView1.OnCollapsed = [this](TChapterNode& n) { TreeView1Collapsed(n); };
  PracticeStartTime = LastPracticeStartTime();
}

void TfrmChapter::FormCreate() {
  Caption = ElapsedCaption(Now(), PracticeStartTime);
  LoadSources();
  bool found = false;
  try {
    found = SelectLastChapter();
  } catch (const EInfoAbort& e) {
    // The remembered chapter is gone: the window still opens, with the
    // sources listed and nothing chosen.
    ShowInfo(e.Message());
    return;
  }
  if (!found) SelectFirstSource();
}

void TfrmChapter::FormClose() {
  LastClicked = nullptr;
  pressNode_ = nullptr;
  Current = TChapterNodeRec();
  TreeView1.Clear();
}

void TfrmChapter::LoadSources() {
  LastClicked = nullptr;
  pressNode_ = nullptr;
  TreeView1.Clear();
  TTestSourceArr sources;
  {
    TTestChapter chapters;
    chapters.GetChapterSources(sources);
  }
  for (const auto& s : sources) TreeView1.Add(nullptr, s.Source, {s.SrcID, 0, 0, 0}, cpFolderClosed, cpFolderOpen);
}

void TfrmChapter::LoadSubjects(int SrcID, TChapterNode& Node) {
  TTestSubjectArr subjects;
  {
    TTestChapter chapters;
    chapters.GetSourceSubjects(SrcID, subjects);
  }
  for (const auto& s : subjects) TreeView1.Add(&Node, s.Subject, {SrcID, s.SbjID, 0, 1}, cpFolderClosed, cpFolderOpen);
}

void TfrmChapter::LoadChapters(int SrcID, int SbjID, TChapterNode& Node) {
  TTestChapterArr list;
  {
    TTestChapter chapters;
    chapters.GetChapters(SrcID, SbjID, list);
  }
  for (const auto& c : list)
    TreeView1.Add(&Node, c.Chapter, {SrcID, SbjID, c.CptID, 2}, ChapterPicture(c.TestedNum), cpChapterSelected);
}

bool TfrmChapter::SelectLastChapter() {
  int last;
  {
    TTestUserSetting setting;
    last = setting.GetLastCptID();
  }
  if (last == -1) return false;
  int srcID = 0, sbjID = 0;
  {
    TTestChapter chapters;
    chapters.GetChapterPlace(last, srcID, sbjID);
  }
  for (const auto& source : TreeView1.Items()) {
    if (source->Rec.SrcID != srcID) continue;
    if (!source->HasChildren()) LoadSubjects(srcID, *source);
    for (const auto& subject : source->Children) {
      if (subject->Rec.SbjID != sbjID) continue;
      if (!subject->HasChildren()) LoadChapters(srcID, sbjID, *subject);
      for (const auto& chapter : subject->Children) {
        if (chapter->Rec.CptID != last) continue;
        // Selecting a node brings it into view: its parents open.
        TreeView1.Expand(*source);
        TreeView1.Expand(*subject);
        TreeView1.Selected = chapter.get();
        Choose(*chapter);
        return true;
      }
    }
  }
  return false;
}

void TfrmChapter::SelectFirstSource() {
  if (TreeView1.Empty()) return;
  TChapterNode& node = *TreeView1.Items().front();
  CollapseSiblings(node);
  if (!node.HasChildren()) {
    if (node.Rec.Level == 0) LoadSubjects(node.Rec.SrcID, node);
    else if (node.Rec.Level == 1)
      LoadChapters(node.Rec.SrcID, node.Rec.SbjID, node);
  }
  TreeView1.Expand(node);
  Choose(node);
}

void TfrmChapter::CollapseSiblings(TChapterNode& Node) {
  for (const auto& sibling : TreeView1.Siblings(Node))
    if (sibling.get() != &Node) TreeView1.Collapse(*sibling, true);
}

void TfrmChapter::Choose(TChapterNode& Node) {
  LastClicked = &Node;
  Current = Node.Rec;
}

// A node opened for the first time loads its children; one branch stays
// open per level.
void TfrmChapter::Open(TChapterNode& Node) {
  CollapseSiblings(Node);
  if (!Node.HasChildren()) {
    if (Node.Rec.Level == 0) LoadSubjects(Node.Rec.SrcID, Node);
    else if (Node.Rec.Level == 1)
      LoadChapters(Node.Rec.SrcID, Node.Rec.SbjID, Node);
  }
  TreeView1.Expand(Node);
}

void TfrmChapter::TreeView1MouseDown(TMouseButton Button, TChapterNode* Node, int ClickCount) {
  if (Button != mbLeft || !Node) return;
  TreeView1.Selected = Node;  // the tree selects the node pressed on
  if (ClickCount % 2 == 0 && Node == pressNode_) {
    // The first press may have toggled the folder already (a closed one, or
    // the last clicked one) or not (an open parent clicked anew): a double
    // click means one change either way.
    if (Node->Expanded == pressWasExpanded_) {
      if (Node->Expanded) TreeView1.Collapse(*Node, true);
      else
        Open(*Node);
    }
    Choose(*Node);
    return;
  }
  pressNode_ = Node;
  pressWasExpanded_ = Node->Expanded;
  if (Node == LastClicked) {
    if (Node->Expanded) TreeView1.Collapse(*Node, true);
    else
      TreeView1.Expand(*Node);
  } else {
    Open(*Node);
  }
  Choose(*Node);
}

std::vector<TChapterNode*> TfrmChapter::VisibleNodes() const {
  std::vector<TChapterNode*> out;
  // Depth first, in the order the tree shows its rows.
  std::function<void(const std::vector<std::unique_ptr<TChapterNode>>&)> walk = [&](const auto& list) {
    for (const auto& n : list) {
      out.push_back(n.get());
      if (n->Expanded) walk(n->Children);
    }
  };
  walk(TreeView1.Items());
  return out;
}

bool TfrmChapter::TreeView1KeyDown(const std::string& Key) {
  const std::vector<TChapterNode*> rows = VisibleNodes();
  if (rows.empty()) return Key == "ArrowDown" || Key == "ArrowUp" || Key == "Home" || Key == "End";
  TChapterNode* sel = TreeView1.Selected;
  auto at = std::find(rows.begin(), rows.end(), sel);
  // A selection hidden in a closed branch counts as none.
  if (at == rows.end()) sel = nullptr;
  const auto select = [&](TChapterNode* Node) {
    TreeView1.Selected = Node;
    Choose(*Node);
  };

  if (Key == "ArrowDown" || Key == "ArrowUp") {
    const bool down = Key == "ArrowDown";
    if (!sel) select(down ? rows.front() : rows.back());
    else if (down && at + 1 != rows.end())
      select(*(at + 1));
    else if (!down && at != rows.begin())
      select(*(at - 1));
    return true;
  }
  if (Key == "Home" || Key == "End") {
    select(Key == "Home" ? rows.front() : rows.back());
    return true;
  }
  if (Key != "ArrowRight" && Key != "ArrowLeft" && Key != " " && Key != "Enter") return false;
  if (!sel) return true;
  if (Key == "ArrowRight") {
    if (!sel->Expanded) Open(*sel);
    else if (sel->HasChildren())
      select(sel->Children.front().get());
    if (TreeView1.Selected == sel) Choose(*sel);
  } else if (Key == "ArrowLeft") {
    if (sel->Expanded) TreeView1.Collapse(*sel, true);
    else if (sel->Parent)
      select(sel->Parent);
  } else if (Key == " " || sel->Rec.Level != 2) {
    // A node the keys reached may never have been opened, so its children
    // may still have to load: not a click's plain toggle.
    if (sel->Expanded) TreeView1.Collapse(*sel, true);
    else
      Open(*sel);
    Choose(*sel);
  } else {
    Choose(*sel);
    StartChapterTest(Current.CptID);
  }
  return true;
}

void TfrmChapter::TreeView1DblClick() {
  if (Current.Level == 2) StartChapterTest(Current.CptID);
}

void TfrmChapter::btnOKClick() {
  if (Current.Level != 2) {
    ShowInfo(NoChapterMessage);
    return;
  }
  StartChapterTest(Current.CptID);
}

void TfrmChapter::TakeDockedReplies(const std::string& Replies) {
  DockedReplies = Replies;
  StartQuestion.clear();
  PendingCptID = NoChapterID;
}

void TfrmChapter::ConfirmStart() {
  const int cptID = PendingCptID;
  StartQuestion.clear();
  PendingCptID = NoChapterID;
  if (cptID == NoChapterID) return;
  // The learner gave the replies up: the page is no longer asked about.
  DockedReplies.clear();
  StartChapterTest(cptID);
}

void TfrmChapter::StartChapterTest(int CptID) {
  if (TestWindow->HasUnsavedReplies(DockedReplies)) {
    // Replies given and not saved would go with the page: the learner is
    // asked first, and "否" leaves the page as it is.
    const TChapterNode* node = TreeView1.FindChapter(CptID);
    StartQuestion = Format(ReplaceQuestion, node ? node->Text : ChapterTestRec(CptID).Caption);
    PendingCptID = CptID;
    return;
  }
  std::string page;
  {
    TCreateTest_Chapter builder;
    page = builder.CreateTest(CptID);
  }
  ShowTestDocked(page, ChapterTestRec(CptID), TestWindow, /*CopyAllowed=*/false, Handle, HostControl);
  TestCptID = CptID;
  PracticeStartTime = Now();
  LastPracticeStartTime() = PracticeStartTime;
}

TLastChapter ReadLastChapter() {
  TLastChapter last;
  {
    TTestUserSetting setting;
    last.CptID = setting.GetLastCptID();
  }
  if (last.CptID == -1) return last;
  TTestChapter chapters;
  last.Exists = chapters.GetChapterProgress(last.CptID, last.Name, last.Done, last.Total);
  return last;
}

void TfrmChapter::WMTestSaved() {
  // The chapter whose test was saved turns "practised", even when the
  // learner has since clicked another node.
  TChapterNode* node = TreeView1.FindChapter(TestCptID);
  if (!node) return;
  node->ImageIndex = cpChapterDone;
  node->SelectedIndex = cpChapterDone;
}

void TfrmChapter::tmrTestTimeTimer() { tmrTestTimeTimer(Now()); }

void TfrmChapter::tmrTestTimeTimer(TDateTime Now) { Caption = ElapsedCaption(Now, PracticeStartTime); }

void TfrmChapter::TreeView1Expanded(TChapterNode& Node) { Node.ImageIndex = cpFolderOpen; }

void TfrmChapter::TreeView1Collapsed(TChapterNode& Node) { Node.ImageIndex = cpFolderClosed; }
