// apiTestFind: the search dialog and the search results over HTTP.
#include "browser/apiTestFind.h"

#include <memory>

#include "browser/apiFavStar.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmTest_Find.h"
#include "windows/ufrmTest_FindShow.h"

namespace {

const char* const FindScript = "js/views/frmTest_Find.js";
const char* const FindShowScript = "js/views/frmTest_FindShow.js";
const char* const ListControl = "lvFindTest";

// The search dialog; Results names the results window that asked for it
// ("" when it is opened from the main page).
std::string OpenDialog(TApiContext& Ctx, const std::string& Results) {
  auto form = std::make_shared<TfrmTest_Find>();
  form->FormCreate();
  json subjects = json::array();
  for (size_t i = 0; i < form->Subjects.size(); ++i)
    subjects.push_back({{"SbjID", form->Subjects[i].SbjID},
                        {"Subject", form->Subjects[i].Subject},
                        {"Checked", static_cast<bool>(form->lvSubjectRangeChecked[i])}});
  json args = {{"btnOK", TfrmTest_Find::btnOKFindCaption},
               {"btnCancel", TfrmTest_Find::btnCancelCaption},
               {"tabs", {TfrmTest_Find::TabSheet1Caption, TfrmTest_Find::TabSheet2Caption}},
               {"activePage", form->PageControl1ActivePage},
               {"label", TfrmTest_Find::KeyWordLabel},
               {"edtKeyWordWidth", TfrmTest_Find::edtKeyWordWidth},
               {"lvSubjectRange",
                {{"column", TfrmTest_Find::SubjectColumn},
                 {"columnWidth", TfrmTest_Find::SubjectColumnWidth},
                 {"rows", subjects}}},
               {"results", Results.empty() ? json(nullptr) : json(Results)}};
  return Ctx.OpenForm(form, GetMenuURL() + FindScript, std::move(args));
}

json State(const TfrmTest_FindShow& Form) {
  json state = TestListState(Form, ListControl);
  state["btnFind"] = {{"caption", TfrmTest_FindShow::btnFindCaption}};
  return state;
}

json OpenTestFind(TApiContext& Ctx) { return {{"window", OpenDialog(Ctx, "")}}; }

json TestFindOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest_Find>();
  form->edtKeyWordText = Ctx.Str("edtKeyWord");
  auto list = Ctx.Args.find("lvSubjectRange");
  if (list == Ctx.Args.end() || !list->is_array() || list->size() != form->Subjects.size())
    throw EApiBadRequest("参数lvSubjectRange与科目列表不符");
  for (size_t i = 0; i < list->size(); ++i) {
    if (!(*list)[i].is_boolean()) throw EApiBadRequest("参数lvSubjectRange只能是逻辑值");
    form->lvSubjectRangeChecked[i] = (*list)[i].get<bool>();
  }
  try {
    form->btnOKClick();
  } catch (const ETestFindError& e) {
    // The dialog stays open under the error box.
    throw EApiBadRequest(e.what());
  }
  return {{"ModalResult", static_cast<int>(form->ModalResult)}, {"option", FindOptionToJson(form->Option)}};
}

json FindShowOpen(TApiContext& Ctx) {
  auto it = Ctx.Args.find("option");
  if (it == Ctx.Args.end()) throw EApiBadRequest("缺少参数option");
  auto form = std::make_shared<TfrmTest_FindShow>();
  form->SetSearch(FindOptionFromJson(*it));
  form->FormCreate();
  json args = WithNotices(Ctx, State(*form));
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + FindShowScript, std::move(args))}};
}

json FindShowState(TApiContext& Ctx) { return State(*Ctx.Form<TfrmTest_FindShow>()); }

json FindShowTab(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest_FindShow>();
  form->tbcSubjectChange(static_cast<int>(Ctx.Int("index")));
  return WithNotices(Ctx, State(*form));
}

json FindShowPage(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest_FindShow>();
  form->btnLastPageClick(static_cast<int>(Ctx.Int("tag")));
  return WithNotices(Ctx, State(*form));
}

json FindShowOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest_FindShow>();
  form->btnOKClick();
  return json::object();
}

json FindShowFind(TApiContext& Ctx) {
  Ctx.Form<TfrmTest_FindShow>();  // the window must still be open
  return {{"window", OpenDialog(Ctx, Ctx.Str("window"))}};
}

json FindShowSearch(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest_FindShow>();
  auto it = Ctx.Args.find("option");
  if (it == Ctx.Args.end()) throw EApiBadRequest("缺少参数option");
  form->btnFindClick(FindOptionFromJson(*it));
  return WithNotices(Ctx, State(*form));
}

}  // namespace

json FindOptionToJson(const TTest_FindOptionRec& Option) {
  json subjects = json::array();
  for (const TTestSubjectRec& s : Option.Subjects) subjects.push_back({{"SbjID", s.SbjID}, {"Subject", s.Subject}});
  return {{"KeyWord", Option.KeyWord}, {"Subjects", subjects}, {"Options", Option.Options}};
}

TTest_FindOptionRec FindOptionFromJson(const json& Value) {
  if (!Value.is_object()) throw EApiBadRequest("查找条件不是对象");
  TTest_FindOptionRec option;
  auto key = Value.find("KeyWord");
  if (key == Value.end() || !key->is_string()) throw EApiBadRequest("查找条件的关键字缺失");
  option.KeyWord = key->get<std::string>();
  auto options = Value.find("Options");
  if (options == Value.end() || !options->is_number_integer() || (options->get<long long>() != 1 && options->get<long long>() != 3))
    throw EApiBadRequest("查找条件的开关无效");
  option.Options = static_cast<uint8_t>(options->get<long long>());
  auto subjects = Value.find("Subjects");
  if (subjects == Value.end() || !subjects->is_array()) throw EApiBadRequest("查找条件的科目缺失");
  for (const json& s : *subjects) {
    auto id = s.is_object() ? s.find("SbjID") : s.end();
    if (!s.is_object() || id == s.end() || !id->is_number_integer()) throw EApiBadRequest("查找条件的科目无效");
    TTestSubjectRec rec;
    rec.SbjID = id->get<int>();
    auto name = s.find("Subject");
    if (name != s.end() && name->is_string()) rec.Subject = name->get<std::string>();
    option.Subjects.push_back(rec);
  }
  return option;
}

void RegisterTestFindOperations(TApiRegistry& Registry) {
  Registry.Add("OpenTestFind", OpenTestFind);
  Registry.Add("testFind.ok", TestFindOK);
  Registry.Add("findShow.open", FindShowOpen);
  Registry.Add("findShow.state", FindShowState);
  Registry.Add("findShow.tab", FindShowTab);
  Registry.Add("findShow.page", FindShowPage);
  Registry.Add("findShow.ok", FindShowOK);
  Registry.Add("findShow.find", FindShowFind);
  Registry.Add("findShow.search", FindShowSearch);
}
