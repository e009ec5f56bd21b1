// ufrmTestInfo: the exam documents viewer "考试大纲、学习资料" — the tree of
// document titles built from the TestInfo ids, the chosen document's page in
// WebBrowser1, the [back]/[forward] links of that page, font enlarging and
// shrinking, and what printing does. The document work on the page (style
// rules' sizes, hiding the tool bar, the browser's print) is done by the
// view's script; this class decides it. Writes nothing to the database.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/UNulContainer.h"
#include "shell/dtTest.h"
#include "shell/ufrmBaseForm.h"

/// The pictures of TreeImageList, by index.
enum TTestInfoPicture : int {
  tipCollapsed = 0,         // a node with documents below it, collapsed
  tipExpanded = 1,          // ... expanded
  tipDocument = 2,          // every node as it is added
  tipDocumentSelected = 3,  // the selected picture of every node
};
constexpr int TestInfoPictureCount = 4;

/// What a node stands for.
struct TTreeData {
  std::string InfoID;
  std::string Title;
};

class TTestInfoNode {
 public:
  int Id = 0;  // unique within its tree: how the view names the node
  std::string Text;
  std::unique_ptr<TTreeData> Data;
  int ImageIndex = tipDocument;
  int SelectedIndex = tipDocumentSelected;
  bool Expanded = false;
  TTestInfoNode* Parent = nullptr;
  std::vector<std::unique_ptr<TTestInfoNode>> Children;

  bool HasChildren() const { return !Children.empty(); }
};

/// The tree control TreeView1. A node that changes its expanded state
/// reports it through OnExpanded / OnCollapsed; a node without children
/// never expands.
class TTestInfoTree {
 public:
  std::function<void(TTestInfoNode&)> OnExpanded;
  std::function<void(TTestInfoNode&)> OnCollapsed;

  /// Frees every node and its record; no selection.
  void Clear();
  /// A new node under Parent (nullptr: top level), added last.
  TTestInfoNode& Add(TTestInfoNode* Parent, const std::string& Text, std::unique_ptr<TTreeData> Data);
  void Expand(TTestInfoNode& Node);
  void Collapse(TTestInfoNode& Node);

  /// The node of that id, nullptr when there is none.
  TTestInfoNode* Find(int Id) const;
  /// Every node in tree order (a parent before its children, whether
  /// expanded or not).
  std::vector<TTestInfoNode*> InOrder() const;
  const std::vector<std::unique_ptr<TTestInfoNode>>& Items() const { return roots_; }
  bool Empty() const { return roots_.empty(); }

  TTestInfoNode* Selected = nullptr;

 private:
  std::vector<std::unique_ptr<TTestInfoNode>> roots_;
  int nextId_ = 0;
};

/// The level of a document in the tree: its id's length / 3 (a 3-character
/// id is level 1). Shorter ids count as level 1.
int TestInfoLevel(const std::string& InfoID);

/// The font step of the documents viewer, shared by the process; every
/// document shown starts again at 0.
int& TestInfoFontStep();

/// What the viewer decided about an address its page is about to follow.
struct TTestInfoNavigation {
  bool Cancel = false;
  std::string Message;  // a plain message box ("" none)
};

/// The steps of printing a page: page setup, the element ToolBarID hidden,
/// the browser's print, the element shown again; FailMessage when the
/// browser cannot print.
struct TTestInfoPrint {
  std::string ToolBarID;
  std::string FailMessage;
};

class TfrmTestInfo : public TfrmBaseForm {
 public:
  TfrmTestInfo();
  const char* ClassName() const override { return "TfrmTestInfo"; }

  static constexpr const char* WindowCaption = "考试大纲、学习资料";
  static constexpr const char* Label1Caption = "字体:";
  static constexpr const char* btnBigCaption = "大";
  static constexpr const char* btnLittleCaption = "小";
  static constexpr const char* btnPrintCaption = "打印";
  static constexpr const char* btnCloseCaption = "退出";
  static constexpr const char* btnFindCaption = "资料查找...";
  static constexpr const char* TooManyMessage = "考试资料数量超过1024，不能处理，请与作者联系。";
  static constexpr const char* FontTooBigMessage = "不能将字体设置得过大。";
  static constexpr const char* FontTooSmallMessage = "不能将字体设置得过小。";
  static constexpr const char* NoPrinterMessage = "您的电脑没有安装打印机，不能进行打印！";
  static constexpr const char* UnknownCommandMessage = "Url=%s，没有相应的操作";
  static constexpr const char* ToolBarID = "ToolBar";
  static constexpr const char* EmptyPage =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
      "<title>无标题文档</title></head><body><br /><h1 align=\"center\">暂无考试大纲</h1></body></html>";
  static constexpr int MaxDocuments = 1024;
  static constexpr int MaxFontStep = 5;
  static constexpr int MinFontStep = -3;
  static constexpr int Panel1Width = 290;
  static constexpr int Panel2Height = 25;
  static constexpr int TreeIndent = 23;

  /// The base step, then the tree of the bank's documents. More than
  /// MaxDocuments documents throw std::runtime_error(TooManyMessage) with
  /// the tree left empty (the window still opens). Set WebBrowser1.Window
  /// first: an empty bank loads EmptyPage into it.
  void FormCreate();
  /// Builds the tree from Infos (ordered by InfoID, so children follow their
  /// parent) and opens the first node; none: EmptyPage is loaded.
  void LoadDocumentTree(const TTestTestInfoArr& Infos);
  /// Frees the tree.
  void FormClose();

  /// The learner chose Node: it becomes the selection (auto-expanded, the
  /// branches off its path collapse) and, when it was not selected before,
  /// its document is shown.
  void TreeView1Select(TTestInfoNode& Node);
  /// The expander of Node was clicked.
  void TreeView1Toggle(TTestInfoNode& Node);
  /// Shows Node's document: font step 0, the filled template loaded into
  /// WebBrowser1, btnPrint enabled.
  void ShowDocument(TTestInfoNode& Node);

  /// A link of the page: "[back]" / "[forward]" choose the node before /
  /// after the selected one in tree order (wrapping round to the last /
  /// first) and show it; any other bracketed address is refused with
  /// "Url=%s，没有相应的操作"; anything else is followed.
  TTestInfoNavigation WebBrowser1BeforeNavigate2(const std::string& URL);

  /// One font step of the shown page: FontSizes are the style rules' sizes
  /// in document order ("" for a rule without one); the new sizes come
  /// back. Beyond MaxFontStep / MinFontStep aborts with FontTooBigMessage /
  /// FontTooSmallMessage and the page stays as it is.
  TArrString ChangeFontSize(char Direction, const TArrString& FontSizes);
  /// "打印": what the view does on the page.
  TTestInfoPrint btnPrintClick() const { return {ToolBarID, NoPrinterMessage}; }

  TTestInfoTree TreeView1;
  TWebBrowser WebBrowser1{"WebBrowser1"};
  bool btnPrintEnabled = false;

 private:
  void TreeView1Change(TTestInfoNode& Node);
  void AutoExpand(TTestInfoNode& Node);
  void SelectByOrder(int Step);
};
