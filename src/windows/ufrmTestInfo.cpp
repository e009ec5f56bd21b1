// ufrmTestInfo: the documents viewer's tree, its selection and navigation,
// and the font steps of the shown document.
#include "windows/ufrmTestInfo.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "answer/ufrmTest.h"
#include "shell/UContainer.h"
#include "shell/prg.h"
#include "storage/clsTestTestInfo.h"
#include "testbuild/PageURL.h"

// --- TTestInfoTree -----------------------------------------------------------

void TTestInfoTree::Clear() {
  // Selected points into the nodes that roots_ owns, so it is cleared before they are freed;
  // otherwise it would dangle.
  Selected = nullptr;
  roots_.clear();
}

TTestInfoNode& TTestInfoTree::Add(TTestInfoNode* Parent, const std::string& Text, std::unique_ptr<TTreeData> Data) {
  auto node = std::make_unique<TTestInfoNode>();
  // Ids start at 1 and keep rising across Clear, because nextId_ is never reset, so a reloaded
  // tree never reuses an old id.
  node->Id = ++nextId_;
  node->Text = Text;
  node->Data = std::move(Data);
  node->Parent = Parent;
  auto& list = Parent ? Parent->Children : roots_;
  list.push_back(std::move(node));
  // Each node lives on the heap behind its unique_ptr, so the returned reference stays valid when
  // a later push_back grows the vector.
  return *list.back();
}

void TTestInfoTree::Expand(TTestInfoNode& Node) {
  // A leaf and an already expanded node are left alone, so OnExpanded fires only on a real change;
  // the constructor's handlers use it to swap the picture.
  if (Node.Expanded || !Node.HasChildren()) return;
  Node.Expanded = true;
  if (OnExpanded) OnExpanded(Node);
}

void TTestInfoTree::Collapse(TTestInfoNode& Node) {
  if (!Node.Expanded) return;
  Node.Expanded = false;
  if (OnCollapsed) OnCollapsed(Node);
}

namespace {

// Depth-first and pre-order: each node comes before its children, and collapsed branches are
// walked too.
void Walk(const std::vector<std::unique_ptr<TTestInfoNode>>& List, std::vector<TTestInfoNode*>& Out) {
  for (const auto& n : List) {
    Out.push_back(n.get());
    Walk(n->Children, Out);
  }
}

}  // namespace

std::vector<TTestInfoNode*> TTestInfoTree::InOrder() const {
  std::vector<TTestInfoNode*> out;
  Walk(roots_, out);
  return out;
}

TTestInfoNode* TTestInfoTree::Find(int Id) const {
  // A linear scan over a fresh InOrder list, so each lookup costs the whole tree.
  for (TTestInfoNode* n : InOrder())
    if (n->Id == Id) return n;
  return nullptr;
}

// --- Rules -------------------------------------------------------------------

int TestInfoLevel(const std::string& InfoID) {
  const int level = static_cast<int>(InfoID.size() / 3);
  // For example, "001" gives 1, "001002" gives 2, and "" or "01" also give 1.
  return level < 1 ? 1 : level;
}

int& TestInfoFontStep() {
  // A function-local static, so every viewer in the process shares one step.
  static int step = 0;
  return step;
}

// --- TfrmTestInfo ------------------------------------------------------------

TfrmTestInfo::TfrmTestInfo() {
  Caption = WindowCaption;
  WindowState = wsMaximized;
  // The documents come with the bank, from whoever made it.
  WebBrowser1.ShowsDocuments = true;
  // The handlers only change the picture; selection and the shown page stay as they are.
  TreeView1.OnExpanded = [](TTestInfoNode& n) { n.ImageIndex = tipExpanded; };
  TreeView1.OnCollapsed = [](TTestInfoNode& n) { n.ImageIndex = tipCollapsed; };
}

void TfrmTestInfo::FormCreate() {
  TfrmBaseForm::FormCreate(0, 0);
  TTestTestInfoArr infos;
  {
    TTestTestInfo reader;
    // The reader is scoped so that it is destroyed before the tree is built.
    reader.GetInfoList(infos);
  }
  LoadDocumentTree(infos);
}

void TfrmTestInfo::LoadDocumentTree(const TTestTestInfoArr& Infos) {
  TreeView1.Clear();
  // The check runs after Clear, so a refused list leaves the tree empty.
  if (Infos.size() > static_cast<size_t>(MaxDocuments)) throw std::runtime_error(TooManyMessage);

  // The last node added at each level; a document whose parent level has no
  // node yet goes to the top level.
  std::vector<TTestInfoNode*> lastAt{nullptr};
  for (const TTestTestInfoRec& info : Infos) {
    const int level = TestInfoLevel(info.InfoID);
    // lastAt[0] is always nullptr, so level 1 goes to the top. For the ids "001", "001002", "002":
    // the first sets lastAt[1]; the second takes it as parent and sets lastAt[2]; the third sets
    // lastAt[1] again.
    TTestInfoNode* parent = level - 1 < static_cast<int>(lastAt.size()) ? lastAt[level - 1] : nullptr;
    auto data = std::make_unique<TTreeData>(TTreeData{info.InfoID, info.Title});
    TTestInfoNode& node = TreeView1.Add(parent, info.Title, std::move(data));
    if (static_cast<int>(lastAt.size()) <= level) lastAt.resize(static_cast<size_t>(level) + 1, nullptr);
    lastAt[static_cast<size_t>(level)] = &node;
  }

  if (!TreeView1.Empty()) {
    // Only the first top-level node is opened; no node is selected and no document is shown until
    // the learner picks one.
    TreeView1.Expand(*TreeView1.Items().front());
    return;
  }
  WebBrowser1.LocationURL = "about:blank";
  LoadHTMLIntoBrowser(EmptyPage, WebBrowser1);
}

void TfrmTestInfo::FormClose() {
  TreeView1.Clear();
  btnPrintEnabled = false;
}

void TfrmTestInfo::AutoExpand(TTestInfoNode& Node) {
  // The selection's branch opens; every other branch closes, so the tree
  // shows one path at a time.
  std::vector<TTestInfoNode*> path;
  // The path runs from Node up to its top-level ancestor.
  for (TTestInfoNode* n = &Node; n; n = n->Parent) path.push_back(n);
  for (TTestInfoNode* n : TreeView1.InOrder()) {
    const bool onPath = std::find(path.begin(), path.end(), n) != path.end();
    if (!onPath) TreeView1.Collapse(*n);
  }
  // Expansion goes from the root down. Expand skips leaves, so a selected leaf stays unexpanded.
  for (auto it = path.rbegin(); it != path.rend(); ++it) TreeView1.Expand(**it);
}

void TfrmTestInfo::TreeView1Select(TTestInfoNode& Node) {
  // This is taken before the assignment; choosing the selected node again redoes the expansion but
  // does not reload its page.
  const bool changed = TreeView1.Selected != &Node;
  TreeView1.Selected = &Node;
  AutoExpand(Node);
  if (changed) TreeView1Change(Node);
}

void TfrmTestInfo::TreeView1Toggle(TTestInfoNode& Node) {
  if (Node.Expanded) TreeView1.Collapse(Node);
  else
    TreeView1.Expand(Node);
}

void TfrmTestInfo::TreeView1Change(TTestInfoNode& Node) { ShowDocument(Node); }

void TfrmTestInfo::ShowDocument(TTestInfoNode& Node) {
  assert(Node.Data && "ufrmTestInfo: every node carries its document");
  TestInfoFontStep() = 0;
  std::string page;
  {
    TTestTestInfo reader;
    page = reader.GetInfoHTML(Node.Data->InfoID, GetMenuURL());
  }
  LoadHTMLIntoBrowser(page, WebBrowser1);
  btnPrintEnabled = true;
}

void TfrmTestInfo::SelectByOrder(int Step) {
  const std::vector<TTestInfoNode*> nodes = TreeView1.InOrder();
  if (nodes.empty()) return;
  auto it = std::find(nodes.begin(), nodes.end(), TreeView1.Selected);
  TTestInfoNode* next = nullptr;
  if (it != nodes.end()) {
    // For example, with 3 nodes and the third selected, Step +1 gives pos 3, which is out of
    // range, so next stays null and the wrap below picks the first node.
    const long pos = static_cast<long>(it - nodes.begin()) + Step;
    if (pos >= 0 && pos < static_cast<long>(nodes.size())) next = nodes[static_cast<size_t>(pos)];
  }
  // Past either end (or nothing chosen yet) the tree wraps round.
  if (!next) next = Step < 0 ? nodes.back() : nodes.front();
  TreeView1Select(*next);
  // AutoExpand has already opened the path down to next, so this only matters if that path
  // changes.
  TreeView1.Expand(*next);
}

TTestInfoNavigation TfrmTestInfo::WebBrowser1BeforeNavigate2(const std::string& URL) {
  // The match ignores case, so "[Back]" counts. "[back]" is tested first and wins when both
  // appear.
  const std::string url = LowerCase(URL);
  if (url.find("[back]") != std::string::npos) {
    SelectByOrder(-1);
    return {true, ""};
  }
  if (url.find("[forward]") != std::string::npos) {
    SelectByOrder(+1);
    return {true, ""};
  }
  if (url.find('[') != std::string::npos && url.find(']') != std::string::npos)
    return {true, Format(UnknownCommandMessage, url)};
  // A default result: not cancelled and no message, so the browser follows the link.
  return {};
}

TArrString TfrmTestInfo::ChangeFontSize(char Direction, const TArrString& FontSizes) {
  assert((Direction == '+' || Direction == '-') && "ufrmTestInfo: a font step is + or -");
  int& step = TestInfoFontStep();
  // The checks come before the change, so a refused step leaves step and the page as they were;
  // allowed steps run from -3 to 5.
  if (Direction == '+' && step >= MaxFontStep) ShowInfoAndAbort(FontTooBigMessage);
  if (Direction == '-' && step <= MinFontStep) ShowInfoAndAbort(FontTooSmallMessage);
  step += Direction == '+' ? 1 : -1;
  TArrString sizes;
  sizes.reserve(FontSizes.size());
  // Every size is scaled by one step in Direction and keeps its place, so the result matches
  // FontSizes one to one.
  for (const std::string& size : FontSizes) sizes.push_back(ScaleFontSize(size, Direction));
  return sizes;
}
