// apiTestInfo: the exam documents viewer over HTTP — its tree as JSON, the
// clicks and page links handed to TfrmTestInfo.
#include "browser/apiTestInfo.h"

#include <memory>
#include <stdexcept>

#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmTestInfo.h"

namespace {

const char* const ViewScript = "js/views/frmTestInfo.js";

// The pictures of TreeImageList, by index (TTestInfoPicture).
const char* const PictureFiles[TestInfoPictureCount] = {"img/tree-folder.svg", "img/tree-folder-open.svg",
                                                        "img/tree-chapter.svg", "img/tree-chapter-selected.svg"};

// Children are sent only under expanded nodes; a collapsed node sends just hasChildren. The
// selected node uses SelectedIndex, every other node ImageIndex.
json NodesToJson(const TfrmTestInfo& Form, const std::vector<std::unique_ptr<TTestInfoNode>>& Nodes) {
  json list = json::array();
  for (const auto& n : Nodes) {
    const bool selected = Form.TreeView1.Selected == n.get();
    json node = {{"id", n->Id},
                 {"text", n->Text},
                 {"picture", selected ? n->SelectedIndex : n->ImageIndex},
                 {"expanded", n->Expanded},
                 {"hasChildren", n->HasChildren()}};
    if (n->Expanded) node["children"] = NodesToJson(Form, n->Children);
    list.push_back(std::move(node));
  }
  return list;
}

json State(const TfrmTestInfo& Form) {
  json pictures = json::array();
  // Full URLs, in the order of PictureFiles, so a node's picture number indexes this list.
  for (const char* file : PictureFiles) pictures.push_back(GetMenuURL() + file);
  const TTestInfoNode* sel = Form.TreeView1.Selected;
  return {{"caption", Form.Caption},
          {"selected", sel ? json(sel->Id) : json(nullptr)},
          {"btnPrintEnabled", Form.btnPrintEnabled},
          {"pictures", pictures},
          {"indent", TfrmTestInfo::TreeIndent},
          {"panel1Width", TfrmTestInfo::Panel1Width},
          {"panel2Height", TfrmTestInfo::Panel2Height},
          {"captions",
           {{"Label1", TfrmTestInfo::Label1Caption},
            {"btnBig", TfrmTestInfo::btnBigCaption},
            {"btnLittle", TfrmTestInfo::btnLittleCaption},
            {"btnPrint", TfrmTestInfo::btnPrintCaption},
            {"btnClose", TfrmTestInfo::btnCloseCaption},
            {"btnFind", TfrmTestInfo::btnFindCaption}}},
          {"tree", NodesToJson(Form, Form.TreeView1.Items())}};
}

TTestInfoNode& NodeArg(TApiContext& Ctx, TfrmTestInfo& Form) {
  // An id not found in the tree is refused with a 400 instead of failing later.
  TTestInfoNode* node = Form.TreeView1.Find(static_cast<int>(Ctx.Int("node")));
  if (!node) throw EApiBadRequest("没有这个节点");
  return *node;
}

json OpenTestInfo(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmTestInfo>();
  // The window must exist before FormCreate: an empty bank loads its page
  // into the window's frame at once.
  const std::string id = Ctx.OpenForm(form, GetMenuURL() + ViewScript);
  // The frame is bound to the window id before FormCreate, which may load a page into it.
  form->WebBrowser1.Window = id;
  std::string error;
  try {
    form->FormCreate();
  } catch (const std::runtime_error& e) {
    // The window still opens, with an empty tree, after the error box.
    error = e.what();
  }
  json args = State(*form);
  if (!error.empty()) args["error"] = error;
  // OpenForm queued its open action before the state existed, so the arguments are written into
  // that action afterwards, matched by kind and window id.
  for (json& action : Ctx.Actions)
    if (action.value("kind", "") == "open" && action.value("window", "") == id) action["args"] = args;
  return {{"window", id}};
}

json TestInfoSelect(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTestInfo>();
  form->TreeView1Select(NodeArg(Ctx, *form));
  return State(*form);
}

json TestInfoToggle(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTestInfo>();
  form->TreeView1Toggle(NodeArg(Ctx, *form));
  return State(*form);
}

json TestInfoNavigate(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTestInfo>();
  const TTestInfoNavigation nav = form->WebBrowser1BeforeNavigate2(Ctx.Str("url"));
  // A message from the navigation is shown as a box; the state is sent back in every case.
  if (!nav.Message.empty()) Ctx.Message(nav.Message, ApplicationTitle);
  return {{"cancel", nav.Cancel}, {"state", State(*form)}};
}

json TestInfoFont(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTestInfo>();
  const std::string direction = Ctx.Str("direction");
  if (direction != "+" && direction != "-") Ctx.Refuse("direction", "只能是+或-");
  return {{"sizes", form->ChangeFontSize(direction[0], Ctx.StrList("sizes"))}};
}

json TestInfoPrint(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTestInfo>();
  const TTestInfoPrint print = form->btnPrintClick();
  // The view prints the tool bar named here; failMessage is passed on as the form set it.
  return {{"toolBar", print.ToolBarID}, {"failMessage", print.FailMessage}};
}

json TestInfoClose(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTestInfo>();
  // FormClose runs before the window is removed from the context.
  form->FormClose();
  Ctx.CloseForm(Ctx.Str("window"));
  return json::object();
}

}  // namespace

void RegisterTestInfoOperations(TApiRegistry& Registry) {
  Registry.Add("OpenTestInfo", OpenTestInfo);
  Registry.Add("testinfo.select", TestInfoSelect);
  Registry.Add("testinfo.toggle", TestInfoToggle);
  Registry.Add("testinfo.navigate", TestInfoNavigate);
  Registry.Add("testinfo.font", TestInfoFont);
  Registry.Add("testinfo.print", TestInfoPrint);
  Registry.Add("testinfo.close", TestInfoClose);
}
