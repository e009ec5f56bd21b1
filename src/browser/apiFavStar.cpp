// apiFavStar: the favourite and starred question lists over HTTP.
#include "browser/apiFavStar.h"

#include <memory>

#include "testbuild/PageURL.h"
#include "windows/ufrmTest_Star.h"

using json = nlohmann::json;

namespace {

// Path of the view script for the favourite list, joined to the menu URL in Open.
const char* const FavScript = "js/views/frmTest_Fav.js";
const char* const StarScript = "js/views/frmTest_Star.js";

// Reads an index argument, accepting only -1 to 1000000, so -1 ("no row" or "no tab") can reach
// the form as it is.
int IndexArg(TApiContext& Ctx, const char* Name) { return static_cast<int>(Ctx.IntIn(Name, -1, 1000000)); }

// Builds the shared list state with this form's list control id, then adds the unmark button,
// which only the favourite and starred lists have.
json State(const TfrmMarkedList& Form) {
  const TMarkedListTexts& t = Form.Texts();
  json state = TestListState(Form, t.ListControl);
  state["unmark"] = {{"id", t.UnmarkControl}, {"caption", t.UnmarkCaption}, {"enabled", Form.btnUnmarkEnabled}};
  return state;
}

// FormCreate runs first so the opening state already holds the loaded list; WithNotices moves any
// boxes shown while loading into the args, so the view shows them after its first render.
json Open(TApiContext& Ctx, std::shared_ptr<TfrmMarkedList> Form, const char* Script) {
  Form->FormCreate();
  json args = WithNotices(Ctx, State(*Form));
  return {{"window", Ctx.OpenForm(Form, GetMenuURL() + Script, std::move(args))}};
}

// Both entries share Open and differ only in the form class and the view script.
json OpenFavList(TApiContext& Ctx) { return Open(Ctx, std::make_shared<TfrmTest_Fav>(), FavScript); }
json OpenStarList(TApiContext& Ctx) { return Open(Ctx, std::make_shared<TfrmTest_Star>(), StarScript); }

// A plain re-read: no handler runs and queued boxes are not moved into the answer.
json ListState(TApiContext& Ctx) { return State(*Ctx.Form<TfrmMarkedList>()); }

// Switching the subject tab reloads the list, which may show boxes, so the answer carries them as
// notices.
json ListTab(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmMarkedList>();
  form->tbcSubjectChange(IndexArg(Ctx, "index"));
  return WithNotices(Ctx, State(*form));
}

json ListPage(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmMarkedList>();
  // The tag is one of the paging buttons' tags from TestListState: 1 first, 2 previous, 3 next, 4
  // last.
  form->btnLastPageClick(static_cast<int>(Ctx.Int("tag")));
  return WithNotices(Ctx, State(*form));
}

json ListSelect(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmMarkedList>();
  form->ListChange(IndexArg(Ctx, "index"));
  return State(*form);
}

// btnUnmarkClick returns true only when the confirmation is needed; the question carries the item
// index at asking time, so "是" unmarks that row. The answer is empty because the new state comes
// from favStar.unmarkyes.
json ListUnmark(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmMarkedList>();
  if (form->btnUnmarkClick())
    Ctx.Ask(form->Texts().ConfirmQuestion, "favStar.unmarkyes",
            {{"window", Ctx.Str("window")}, {"index", form->ItemIndex}});
  return json::object();
}

json ListUnmarkYes(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmMarkedList>();
  // The index is the one stored with the question in ListUnmark, not the current selection.
  form->UnmarkRow(IndexArg(Ctx, "index"));
  return State(*form);
}

json ListOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmMarkedList>();
  // btnOKClick opens the test window for the current page; this window's state does not change, so
  // nothing is returned.
  form->btnOKClick();
  return json::object();
}

}  // namespace

// Each row comes from RowData by its position in Tests, so a row's place in "rows" is the index
// that select and unmark send back. "notices" starts empty, so answers that skip WithNotices still
// carry the key.
json TestListState(const TfrmTestList& Form, const char* ListControl) {
  json tabs = json::array();
  for (const TTestSubjectRec& s : Form.Subjects) tabs.push_back(s.Subject);
  json columns = json::array();
  for (const TTestListColumn& c : Form.Columns())
    columns.push_back({{"caption", c.Caption}, {"width", c.Width}, {"field", c.Field}});
  json rows = json::array();
  for (int i = 0; i < static_cast<int>(Form.Tests.size()); ++i) {
    const TTestListRow r = Form.RowData(i);
    rows.push_back({{"caption", r.Caption}, {"title", r.Title}, {"style", r.Style}, {"level", r.Level}});
  }
  // The order First, Pre, Next, Last must match PagingControls and PagingCaptions; entry i gets
  // tag i + 1.
  const bool enabled[4] = {Form.Buttons.First, Form.Buttons.Pre, Form.Buttons.Next, Form.Buttons.Last};
  json paging = json::array();
  for (int i = 0; i < 4; ++i)
    paging.push_back({{"id", TfrmTestList::PagingControls[i]},
                      {"caption", TfrmTestList::PagingCaptions[i]},
                      {"tag", i + 1},
                      {"enabled", enabled[i]}});
  return {{"caption", Form.Caption},
          {"tabs", tabs},
          {"tabIndex", Form.tbcSubjectTabIndex},
          {"columns", columns},
          {"list", {{"id", ListControl}, {"rows", rows}, {"itemIndex", Form.ItemIndex}}},
          {"lblPageInfo", Form.lblPageInfoCaption},
          {"paging", paging},
          {"btnOK", {{"caption", TfrmTestList::btnOKListCaption}, {"enabled", Form.Buttons.OK}}},
          {"btnCancel", {{"caption", TfrmTestList::btnCloseCaption}}},
          {"notices", json::array()}};
}

// Copies every queued box in order, then clears Ctx.Messages so each box is sent once, inside this
// state.
json WithNotices(TApiContext& Ctx, json State) {
  json notices = json::array();
  for (const std::string& m : Ctx.Messages) notices.push_back(m);
  Ctx.Messages.clear();
  State["notices"] = std::move(notices);
  return State;
}

// Names under which each operation is called; "favStar.unmarkyes" must match the name ListUnmark
// passes to Ctx.Ask.
void RegisterFavStarOperations(TApiRegistry& Registry) {
  Registry.Add("OpenFavList", OpenFavList);
  Registry.Add("OpenStarList", OpenStarList);
  Registry.Add("favStar.state", ListState);
  Registry.Add("favStar.tab", ListTab);
  Registry.Add("favStar.page", ListPage);
  Registry.Add("favStar.select", ListSelect);
  Registry.Add("favStar.unmark", ListUnmark);
  Registry.Add("favStar.unmarkyes", ListUnmarkYes);
  Registry.Add("favStar.ok", ListOK);
}
