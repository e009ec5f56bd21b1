// Tests of the exam documents viewer: the tree the ids make, choosing and
// wrapping round with the page's links, font steps, and an empty bank.
#include <gtest/gtest.h>

#include <string>

#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "windows/ufrmTestInfo.h"
#include "support/TestHelpers.h"

namespace {

// The tree as shown: one line per node (also collapsed ones), indented,
// "text picture", "+" while expanded, "*" on the selection.
std::string Shape(const TfrmTestInfo& Form) {
  std::string out;
  for (const TTestInfoNode* n : Form.TreeView1.InOrder()) {
    int depth = 0;
    // Depth is the number of parents, two spaces each.
    for (const TTestInfoNode* p = n->Parent; p; p = p->Parent) ++depth;
    const bool selected = Form.TreeView1.Selected == n;
    // A selected node shows SelectedIndex, any other ImageIndex, so "复习笔记 3+*" is selected,
    // expanded and drawn with picture 3.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + n->Text + " " +
           std::to_string(selected ? n->SelectedIndex : n->ImageIndex) + (n->Expanded ? "+" : "") +
           (selected ? "*" : "") + "\n";
  }
  return out;
}

TTestTestInfoArr Infos(std::initializer_list<const char*> Ids) {
  TTestTestInfoArr list;
  // Each document is titled "资料" followed by its id.
  for (const char* id : Ids) list.push_back({id, std::string("资料") + id});
  return list;
}

TEST(TestInfoTree, IdsMakeTheLevels) {
  TfrmTestInfo form;
  // Ids form three-digit groups: "001001" sits under "001" and "002001001" under "002001"; only
  // the first branch is expanded after loading.
  form.LoadDocumentTree(Infos({"001", "001001", "001002", "002", "002001", "002001001", "003"}));
  EXPECT_EQ(Shape(form),
            "资料001 1+\n"
            "  资料001001 2\n"
            "  资料001002 2\n"
            "资料002 2\n"
            "  资料002001 2\n"
            "    资料002001001 2\n"
            "资料003 2\n");
  // InOrder walks depth-first, so index 2 is 资料001002, the second child of the first node.
  const TTestInfoNode* child = form.TreeView1.InOrder()[2];
  ASSERT_TRUE(child->Data);
  EXPECT_EQ(child->Data->InfoID, "001002");
  EXPECT_EQ(child->Data->Title, "资料001002");
  EXPECT_FALSE(form.btnPrintEnabled);
}

TEST(TestInfoTree, LevelOfAnId) {
  // The cases fit the length divided by 3, rounded down, with at least level 1: "0010" and "01"
  // are level 1, "001001001" is level 3.
  const std::pair<const char*, int> cases[] = {{"001", 1},       {"0010", 1}, {"00100", 1}, {"001001", 2},
                                               {"001001001", 3}, {"01", 1},   {"", 1}};
  for (const auto& [id, level] : cases) EXPECT_EQ(TestInfoLevel(id), level) << id;
}

TEST(TestInfoTree, MoreThan1024DocumentsAreRefusedWithAnEmptyTree) {
  TfrmTestInfo form;
  TTestTestInfoArr list;
  // Four-digit ids are all level 1, giving 1025 top-level nodes.
  for (int i = 1; i <= 1025; ++i) list.push_back({Format("%04d", i), "t"});
  try {
    form.LoadDocumentTree(list);
    FAIL() << "1025 documents were listed";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "考试资料数量超过1024，不能处理，请与作者联系。");
  }
  // After the refusal the tree holds no node at all, not the first 1024.
  EXPECT_TRUE(form.TreeView1.Empty());

  list.pop_back();
  form.LoadDocumentTree(list);
  // 1024 documents are the most accepted.
  EXPECT_EQ(form.TreeView1.Items().size(), 1024u);
}

TEST(TestInfoTree, AnEmptyBankShowsItsPageAndCannotPrint) {
  TfrmTestInfo form;
  form.LoadDocumentTree({});
  EXPECT_TRUE(form.TreeView1.Empty());
  EXPECT_NE(form.WebBrowser1.DocumentText.find("暂无考试大纲"), std::string::npos);
  EXPECT_FALSE(form.btnPrintEnabled);
  // Walking forward in an empty tree gives no message.
  EXPECT_FALSE(form.WebBrowser1BeforeNavigate2("[forward]").Message.size());
}

// --- On a bank with documents ----------------------------------------------------

const char* const Ini =
    "[AppInfo]\nAppName = 测试\nAppEName = LorvaneTest\nAppVersion = 1\n"
    "[Source 1]\nName = 历年考点\n[Subject 1]\nName = 计算机系统\n"
    "[Style 1]\nName = 单选题\nType = ATEST\n"
    "[Chapter 1]\nSource = 1\nSubject = 1\nName = 网络基础\nFile = chapters/1.txt\n"
    "[Info 001]\nTitle = 考试大纲\nFile = info/001.html\n"
    "[Info 001001]\nTitle = 考试科目\nFile = info/001001.html\n"
    "[Info 001002]\nTitle = 知识点\nFile = info/001002.html\n"
    "[Info 002]\nTitle = 复习笔记\nFile = info/002.html\n"
    "[Info 002001]\nTitle = 数据结构\nFile = info/002001.html\n";

class TestInfoWindow : public ::testing::Test {
 protected:
  TestInfoWindow()
      : Bank({{"bank.ini", Ini},
              {"chapters/1.txt", "== 1\nQ: 一个字节有几位\nA: 4\nB: 8\nAnswer: B\n"},
              {"info/001.html", "<p>大纲正文</p>"},
              {"info/001001.html", "<p>科目正文</p>"},
              {"info/001002.html", "<p>知识点正文</p>"},
              {"info/002.html", "<p>笔记正文</p>"},
              {"info/002001.html", "<p>数据结构正文</p>"}}) {
    Form.WebBrowser1.Window = "w1";
    Form.FormCreate();
  }

  // Throws when no node has the title, so a typo fails with the node named.
  TTestInfoNode& Node(const std::string& Title) {
    for (TTestInfoNode* n : Form.TreeView1.InOrder())
      if (n->Text == Title) return *n;
    throw std::runtime_error("no node " + Title);
  }
  std::string Page() const { return Form.WebBrowser1.DocumentText; }

  TFixtureBank Bank;
  TfrmTestInfo Form;
};

TEST_F(TestInfoWindow, OpensWithTheFirstBranchOpenAndNothingShown) {
  EXPECT_EQ(Form.Caption, "考试大纲、学习资料");
  EXPECT_EQ(Shape(Form), "考试大纲 1+\n  考试科目 2\n  知识点 2\n复习笔记 2\n  数据结构 2\n");
  EXPECT_EQ(Page(), "");
  EXPECT_FALSE(Form.btnPrintEnabled);
}

TEST_F(TestInfoWindow, ChoosingANodeShowsItsDocumentInTheTemplate) {
  // Choosing a node fills the page template and allows printing.
  Form.TreeView1Select(Node("知识点"));
  EXPECT_TRUE(Form.btnPrintEnabled);
  const std::string page = Page();
  EXPECT_NE(page.find("<title>知识点</title>"), std::string::npos);
  EXPECT_NE(page.find("<p>知识点正文</p>"), std::string::npos);
  EXPECT_NE(page.find("/menu/img/"), std::string::npos) << "[LocalPath] is the Menu URL";
  EXPECT_NE(page.find("id=\"ToolBar\""), std::string::npos);
  EXPECT_NE(page.find("href=\"[back]\""), std::string::npos);
  EXPECT_NE(page.find("href=\"[forward]\""), std::string::npos);
  // Both placeholders of the template are replaced by the title and the document.
  EXPECT_EQ(page.find("[标题]"), std::string::npos);
  EXPECT_EQ(page.find("[内容]"), std::string::npos);

  // Another branch opens and the first one closes.
  Form.TreeView1Select(Node("复习笔记"));
  // Opening another branch collapses the first, whose picture changes from 1 to 0.
  EXPECT_EQ(Shape(Form), "考试大纲 0\n  考试科目 2\n  知识点 2\n复习笔记 3+*\n  数据结构 2\n");
}

TEST_F(TestInfoWindow, BackAndForwardWalkTheTreeOrderAndWrapRound) {
  Form.TreeView1Select(Node("数据结构"));
  // The bracketed word is found after "#" and regardless of case; from the last node forward wraps
  // to the first, and the navigation is cancelled.
  ASSERT_TRUE(Form.WebBrowser1BeforeNavigate2("about:blank#[FORWARD]").Cancel);
  EXPECT_EQ(Form.TreeView1.Selected->Text, "考试大纲");
  EXPECT_NE(Page().find("大纲正文"), std::string::npos);

  // Back from the first node wraps to the last one.
  Form.WebBrowser1BeforeNavigate2("[back]");
  EXPECT_EQ(Form.TreeView1.Selected->Text, "数据结构");
  Form.WebBrowser1BeforeNavigate2("[back]");
  EXPECT_EQ(Form.TreeView1.Selected->Text, "复习笔记");
  Form.WebBrowser1BeforeNavigate2("[back]");
  // The walk passes through the children of a collapsed branch and expands the parent of the node
  // it lands on.
  EXPECT_EQ(Form.TreeView1.Selected->Text, "知识点") << "a collapsed branch still counts";
  EXPECT_TRUE(Form.TreeView1.Selected->Parent->Expanded);
  Form.WebBrowser1BeforeNavigate2("[forward]");
  EXPECT_EQ(Form.TreeView1.Selected->Text, "复习笔记");
}

TEST_F(TestInfoWindow, OtherBracketedAddressesAreRefusedAndPlainOnesFollowed) {
  const TTestInfoNavigation unknown = Form.WebBrowser1BeforeNavigate2("[Print]");
  EXPECT_TRUE(unknown.Cancel);
  // An unknown bracketed address is cancelled with a message that shows it in lower case.
  EXPECT_EQ(unknown.Message, "Url=[print]，没有相应的操作");
  const TTestInfoNavigation plain = Form.WebBrowser1BeforeNavigate2("https://example.org/a");
  EXPECT_FALSE(plain.Cancel);
  EXPECT_EQ(plain.Message, "");
}

std::string AbortOf(TfrmTestInfo& Form, char Direction, TArrString& Sizes) {
  // The sizes are assigned only when ChangeFontSize returns, so an abort leaves them as they were.
  return AbortMessage([&] { Sizes = Form.ChangeFontSize(Direction, Sizes); });
}

TEST_F(TestInfoWindow, FontStepsAreLimitedAndStartAgainWithEachDocument) {
  Form.TreeView1Select(Node("考试大纲"));
  TArrString sizes{"12px", "", "1.5em"};
  EXPECT_EQ(AbortOf(Form, '+', sizes), "");
  // Only the px size changes, 12px becoming 15px; the empty and em entries are kept.
  EXPECT_EQ(sizes, (TArrString{"15px", "", "1.5em"}));
  EXPECT_EQ(AbortOf(Form, '-', sizes), "");
  EXPECT_EQ(sizes[0], "12px");

  // Five steps up are allowed from the document's start and the sixth is refused with the sizes
  // unchanged.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AbortOf(Form, '+', sizes), "") << i;
  const TArrString before = sizes;
  EXPECT_EQ(AbortOf(Form, '+', sizes), "不能将字体设置得过大。");
  EXPECT_EQ(sizes, before);

  // A new document resets the step count, so three steps down are allowed from here although the
  // sizes were raised before.
  Form.TreeView1Select(Node("知识点"));  // a fresh document
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AbortOf(Form, '-', sizes), "") << i;
  EXPECT_EQ(AbortOf(Form, '-', sizes), "不能将字体设置得过小。");
}

}  // namespace
