// apiChapter: the chapter practice window over HTTP — its tree as JSON, the
// clicks and the docked test's events handed to TfrmChapter.
#include "browser/apiChapter.h"

#include <climits>
#include <memory>

#include "testbuild/PageURL.h"
#include "windows/ufrmChapter.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmChapter.js";

// The pictures of TreeImageList, by index (TChapterPicture).
const char* const PictureFiles[ChapterPictureCount] = {"img/tree-folder.svg", "img/tree-folder-open.svg",
                                                       "img/tree-chapter.svg", "img/tree-chapter-selected.svg",
                                                       "img/tree-chapter-done.svg"};

json NodesToJson(const TfrmChapter& Form, const std::vector<std::unique_ptr<TChapterNode>>& Nodes) {
  json list = json::array();
  for (const auto& n : Nodes) {
    const bool selected = Form.TreeView1.Selected == n.get();
    json node = {{"id", n->Id},
                 {"text", n->Text},
                 {"level", n->Rec.Level},
                 {"picture", NodePicture(n->ImageIndex, n->SelectedIndex, selected)},
                 {"expanded", n->Expanded},
                 {"hasChildren", n->HasChildren()}};
    // A collapsed node's children are not shown; the view gets them again
    // when the node opens.
    if (n->Expanded) node["children"] = NodesToJson(Form, n->Children);
    list.push_back(std::move(node));
  }
  return list;
}

json State(const TfrmChapter& Form) {
  json pictures = json::array();
  for (const char* file : PictureFiles) pictures.push_back(GetMenuURL() + file);
  json state = {{"caption", Form.Caption},
                {"panel3Caption", TfrmChapter::Panel3Caption},
                {"btnOKCaption", TfrmChapter::btnOKCaption},
                {"panel2Width", TfrmChapter::Panel2Width},
                {"indent", TfrmChapter::TreeIndent},
                {"pictures", pictures},
                {"selected", Form.TreeView1.Selected ? json(Form.TreeView1.Selected->Id) : json(nullptr)},
                {"tree", NodesToJson(Form, Form.TreeView1.Items())}};
  // A start that would lose the docked test's replies: the view asks this
  // and, on "是", calls chapter.start.
  if (!Form.StartQuestion.empty()) state["question"] = Form.StartQuestion;
  return state;
}

// The view's account of the docked test's replies, sent with every action
// that may start a test ("" or absent: none entered).
void TakeReplies(TApiContext& Ctx, TfrmChapter& Form) {
  Form.TakeDockedReplies(Ctx.Has("replies") && !Ctx.Get("replies").is_null() ? Ctx.Str("replies") : std::string());
}

json OpenChapterWindow(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmChapter>();
  form->FormCreate();
  const std::string id = Ctx.OpenForm(form, GetMenuURL() + ViewScript, State(*form));
  form->Handle = id;
  return {{"window", id}};
}

// "继续练习" of the main page: the window opens at the chapter practised
// last and starts its test, where the learner left it; without such a
// chapter it opens as "章节练习" does.
json ContinueChapterPractice(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmChapter>();
  form->FormCreate();
  const std::string id = Ctx.OpenForm(form, GetMenuURL() + ViewScript, State(*form));
  form->Handle = id;
  if (form->Current.Level == 2 && form->TreeView1.Selected) {
    form->StartChapterTest(form->Current.CptID);
    form->tmrTestTimeTimer();
  }
  return {{"window", id}};
}

json ChapterState(TApiContext& Ctx) { return State(*Ctx.Form<TfrmChapter>()); }

json ChapterMouseDown(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  TChapterNode* node = nullptr;
  // No node (null or absent): the press was outside every node.
  if (Ctx.Has("node") && !Ctx.Get("node").is_null()) {
    node = form->TreeView1.Find(static_cast<int>(Ctx.IntIn("node", INT_MIN, INT_MAX)));
    // A node of a tree that has been refilled since: as outside every node.
  }
  const long long button = Ctx.Int("button");
  // The press's count within quick presses (absent: a single press).
  const int count = Ctx.Has("count") ? static_cast<int>(Ctx.IntIn("count", 1, 1000)) : 1;
  form->TreeView1MouseDown(button == 0 ? mbLeft : button == 1 ? mbMiddle : mbRight, node, count);
  return State(*form);
}

// A key of the tree: the state, with "handled" false for a key that is not
// the tree's (the view then lets the window have it).
json ChapterKeyDown(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  TakeReplies(Ctx, *form);
  const bool handled = form->TreeView1KeyDown(Ctx.Str("key"));
  form->tmrTestTimeTimer();
  json state = State(*form);
  state["handled"] = handled;
  return state;
}

json ChapterDblClick(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  TakeReplies(Ctx, *form);
  form->TreeView1DblClick();
  form->tmrTestTimeTimer();
  return State(*form);
}

json ChapterOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  TakeReplies(Ctx, *form);
  form->btnOKClick();
  form->tmrTestTimeTimer();
  return State(*form);
}

// "是" to the question of a start that gives the docked test's replies up.
json ChapterStart(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  form->ConfirmStart();
  form->tmrTestTimeTimer();
  return State(*form);
}

json ChapterTestSaved(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  form->WMTestSaved();
  return State(*form);
}

json ChapterTimer(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  form->tmrTestTimeTimer();
  return {{"caption", form->Caption}};
}

json ChapterCloseQuery(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  Ctx.Ask(TfrmChapter::CloseQuestion, "chapter.close", {{"window", form->Handle}});
  return json::object();
}

json ChapterClose(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmChapter>();
  form->FormClose();
  // The test window belongs to this window and goes with it.
  const std::string testWindow = form->TestWindow ? form->TestWindow->WindowID : "";
  if (!testWindow.empty()) Ctx.CloseForm(testWindow);
  Ctx.CloseForm(form->Handle);
  return json::object();
}

}  // namespace

void RegisterChapterOperations(TApiRegistry& Registry) {
  Registry.Add("OpenChapterWindow", OpenChapterWindow);
  Registry.Add("ContinueChapterPractice", ContinueChapterPractice);
  Registry.Add("chapter.state", ChapterState);
  Registry.Add("chapter.mousedown", ChapterMouseDown);
  Registry.Add("chapter.keydown", ChapterKeyDown);
  Registry.Add("chapter.dblclick", ChapterDblClick);
  Registry.Add("chapter.ok", ChapterOK);
  Registry.Add("chapter.start", ChapterStart);
  Registry.Add("chapter.testsaved", ChapterTestSaved);
  Registry.Add("chapter.timer", ChapterTimer);
  Registry.Add("chapter.closequery", ChapterCloseQuery);
  Registry.Add("chapter.close", ChapterClose);
}
