// apiTestFind: the search dialog and the search results over HTTP.
#include "browser/apiTestFind.h"

#include <climits>
#include <memory>

#include "browser/apiFavStar.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmTest_Find.h"
#include "windows/ufrmTest_FindShow.h"

using json = nlohmann::json;

namespace {

// Relative to the menu URL, which OpenDialog and FindShowOpen prepend.
const char* const FindScript = "js/views/frmTest_Find.js";
const char* const FindShowScript = "js/views/frmTest_FindShow.js";
// The list id the results state is built with, and that the header names as "lvFindTest".
const char* const ListControl = "lvFindTest";

// The search dialog; Results names the results window that asked for it
// ("" when it is opened from the main page).
std::string OpenDialog(TApiContext& Ctx, const std::string& Results) {
  // FormCreate fills Subjects and lvSubjectRangeChecked, which the loop reads with one index, so
  // both must be the same length.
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
  // BoolList is given the expected count Subjects.size(), which ties the list's length to the
  // subjects the loop writes.
  const std::vector<bool> checked = Ctx.BoolList("lvSubjectRange", form->Subjects.size());
  for (size_t i = 0; i < checked.size(); ++i) form->lvSubjectRangeChecked[i] = checked[i];
  try {
    // A search error becomes a 400 carrying the same message, so the view shows it while the
    // dialog stays open.
    form->btnOKClick();
  } catch (const ETestFindError& e) {
    // The dialog stays open under the error box.
    throw EApiBadRequest(e.what());
  }
  return {{"ModalResult", static_cast<int>(form->ModalResult)}, {"option", FindOptionToJson(form->Option)}};
}

json FindShowOpen(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmTest_FindShow>();
  // The search is set before FormCreate runs; the window opens with the state FormCreate leaves,
  // plus any pending notices.
  form->SetSearch(FindOptionFromJson(Ctx.Get("option")));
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
  // Called only to check the window id; the form itself is not used here.
  Ctx.Form<TfrmTest_FindShow>();  // the window must still be open
  // The results window's id is passed so the dialog's view knows which window to answer with its
  // option.
  return {{"window", OpenDialog(Ctx, Ctx.Str("window"))}};
}

json FindShowSearch(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest_FindShow>();
  form->btnFindClick(FindOptionFromJson(Ctx.Get("option")));
  return WithNotices(Ctx, State(*form));
}

}  // namespace

json FindOptionToJson(const TTest_FindOptionRec& Option) {
  json subjects = json::array();
  for (const TTestSubjectRec& s : Option.Subjects) subjects.push_back({{"SbjID", s.SbjID}, {"Subject", s.Subject}});
  return {{"KeyWord", Option.KeyWord}, {"Subjects", subjects}, {"Options", Option.Options}};
}

TTest_FindOptionRec FindOptionFromJson(const json& Value) {
  // The label names the argument in refusals, since this parses a nested value rather than the
  // request's top level.
  const TApiArgs in(Value, "查找条件");
  in.MustBeObject();
  TTest_FindOptionRec option;
  option.KeyWord = in.Str("KeyWord");
  const long long options = in.Int("Options");
  // Only 1 and 3 are accepted; any other number is refused before the cast to uint8_t.
  if (options != 1 && options != 3) in.Refuse("Options", "只能是1或3");
  option.Options = static_cast<uint8_t>(options);
  for (const json& s : in.List("Subjects")) {
    const TApiArgs subject(s, "查找条件的科目");
    subject.MustBeObject();
    TTestSubjectRec rec;
    // SbjID must fit in int; a missing or non-integer SbjID is refused by IntIn.
    rec.SbjID = static_cast<int>(subject.IntIn("SbjID", INT_MIN, INT_MAX));
    // Subject is optional: a missing or non-string value leaves it empty rather than being
    // refused.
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
