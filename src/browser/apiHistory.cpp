// apiHistory: the history browser and its search dialog over HTTP — the list
// supplied in blocks of rows as the view scrolls, the loads, the selection,
// and the search handed from the dialog to the browser.
#include "browser/apiHistory.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "answer/clsTestHistory.h"
#include "shell/prg.h"

#include "testbuild/PageURL.h"
#include "windows/ufrmHistory.h"
#include "windows/ufrmHistory_Find.h"

using json = nlohmann::json;

namespace {

// View scripts of the browser and of its search dialog, joined to the menu URL when each window
// opens.
const char* const ViewScript = "js/views/frmHistory.js";
const char* const FindViewScript = "js/views/frmHistory_Find.js";
// Picture 0 of TreeImageList, the one every row shows.
const char* const RowPicture = "img/tree-folder.svg";
// The rows sent with a state: enough for the first screen.
constexpr int FirstRows = 60;
// Upper bound of "count" in history.rows, so one request never builds more rows than this.
constexpr int MaxRowsPerRequest = 500;

// HistoryRowRange clips the asked block to the rows that exist. Each row carries its own index, so
// the view can put a block in place whatever order blocks arrive in.
json Rows(const TfrmHistory& Form, int First, int Count) {
  const THistoryRowRange range = HistoryRowRange(Form.Count(), First, Count);
  json rows = json::array();
  for (int i = range.Begin; i < range.End; ++i) {
    const THistoryListItem item = Form.lvHistoryData(i);
    rows.push_back({{"index", i},
                    {"historyID", item.HistoryID},
                    {"caption", item.Caption},
                    {"subItems", item.SubItems},
                    {"picture", item.ImageIndex}});
  }
  return rows;
}

// "version" is sent with every block of rows too, so the view can tell rows of an earlier list;
// only the first FirstRows rows come with the state, and the rest arrive through history.rows.
json State(const TfrmHistory& Form) {
  json columns = json::array();
  for (const THistoryColumn& c : HistoryColumns) columns.push_back({{"caption", c.Caption}, {"width", c.Width}});
  return {{"caption", Form.Caption},
          {"version", Form.ListVersion},
          {"count", Form.Count()},
          {"selected", Form.lvHistorySelected},
          {"btnShowTestEnabled", Form.btnShowTestEnabled},
          {"columns", columns},
          {"pictures", json::array({GetMenuURL() + RowPicture})},
          {"panel1Height", TfrmHistory::Panel1Height},
          {"emptyText", TfrmHistory::EmptyListText},
          {"buttons",
           {{"btnAll", TfrmHistory::btnAllCaption},
            {"btnToday", TfrmHistory::btnTodayCaption},
            {"btnFind", TfrmHistory::btnFindCaption},
            {"btnShowTest", TfrmHistory::btnShowTestCaption},
            {"btnRetakeWrong", TfrmHistory::btnRetakeWrongCaption},
            {"btnReview", TfrmHistory::btnReviewCaption},
            {"btnCancel", TfrmHistory::btnCancelCaption}}},
          {"rows", Rows(Form, 0, FirstRows)}};
}

json OpenHistoryWindow(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmHistory>();
  form->FormCreate();
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, State(*form))}};
}

// Reloading changes count and rows, so the whole state is sent rather than a part of it.
json HistoryAll(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  form->ShowAllHistory();
  return State(*form);
}

json HistoryToday(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  form->ShowTodayHistory();
  return State(*form);
}

json HistoryRows(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  // first may be any non-negative int and count 0 to MaxRowsPerRequest; rows past the end are left
  // out by Rows.
  const long long first = Ctx.IntIn("first", 0, INT_MAX);
  const long long count = Ctx.IntIn("count", 0, MaxRowsPerRequest);
  return {{"count", form->Count()},
          {"version", form->ListVersion},
          {"rows", Rows(*form, static_cast<int>(first), static_cast<int>(count))}};
}

json HistoryChange(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  const long long selected = Ctx.Int("selected");
  // A selection outside the list becomes -1; for example 5 with three rows gives -1, and so does
  // any negative value.
  form->lvHistoryChange(selected < 0 || selected >= form->Count() ? -1 : static_cast<int>(selected));
  return {{"selected", form->lvHistorySelected}, {"btnShowTestEnabled", form->btnShowTestEnabled}};
}

json HistoryRetakeWrong(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  // A null result (no test selected, or no wrong question left) gives an empty "test" id.
  auto test = form->btnRetakeWrongClick();
  return {{"test", test ? test->WindowID : std::string()}};
}

json HistoryReview(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  // Returns the window id of the new read-only review window.
  auto review = form->btnReviewClick();
  return {{"review", review->WindowID}};
}

json HistoryShowTest(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  form->btnShowTestClick();
  return json::object();
}

// --- The search dialog -------------------------------------------------------

json Combo(const std::string& Text, const TArrString& Items) { return {{"text", Text}, {"items", Items}}; }

// Only the values the OnChange handlers can change, so historyFind.change answers with this alone;
// FindArgs adds the fixed labels when the dialog opens.
json FindState(const TfrmHistory_Find& Form) {
  return {{"edtCaption", Form.edtCaption},
          {"cbbYear", Combo(Form.cbbYearText, Form.cbbYearItems)},
          {"cbbMonth", Combo(Form.cbbMonthText, Form.cbbMonthItems)},
          {"cbbDay", Combo(Form.cbbDayText, Form.cbbDayItems)}};
}

json FindArgs(const TfrmHistory_Find& Form) {
  json args = FindState(Form);
  args["labels"] = {{"tab", TfrmHistory_Find::TabCaption},    {"edtCaption", TfrmHistory_Find::lblCaption},
                    {"date", TfrmHistory_Find::lblDate},      {"cbbYear", TfrmHistory_Find::lblYear},
                    {"cbbMonth", TfrmHistory_Find::lblMonth}, {"cbbDay", TfrmHistory_Find::lblDay}};
  return args;
}

// Copies the view's current texts into the form before any handler runs, so handlers work on what
// the user typed, not on stale values.
void ReadControls(TApiContext& Ctx, TfrmHistory_Find& Form) {
  Form.edtCaption = Ctx.Str("edtCaption");
  Form.cbbYearText = Ctx.Str("cbbYear");
  Form.cbbMonthText = Ctx.Str("cbbMonth");
  Form.cbbDayText = Ctx.Str("cbbDay");
}

// DecodeDate splits today's date; only the year is passed on, along with the years the history
// holds, to fill the year combo.
json HistoryFindOpen(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmHistory_Find>();
  int year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  form->FormCreate(TTestHistory().ListYears(), year);
  const json args = FindArgs(*form);
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + FindViewScript, args)}};
}

json HistoryFindChange(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory_Find>();
  ReadControls(Ctx, *form);
  const std::string control = Ctx.Str("control");
  // Only the year and month combos have OnChange handlers; any other control name is refused.
  if (control == "cbbYear") form->cbbYearChange();
  else if (control == "cbbMonth")
    form->cbbMonthChange();
  else
    Ctx.Refuse("control", "只能是cbbYear或cbbMonth");
  return FindState(*form);
}

json HistoryFindOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory_Find>();
  ReadControls(Ctx, *form);
  form->btnOKClick();
  // The option goes back to the view, which hands it to history.find on the browser window.
  return {{"ModalResult", static_cast<int>(form->ModalResult)}, {"option", HistoryFindOptionToJson(form->Option)}};
}

json HistoryFind(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmHistory>();
  // The option is parsed again here, so a search that did not come from the dialog is checked as
  // well.
  form->FindHistory(HistoryFindOptionFromJson(Ctx.Get("option")));
  return State(*form);
}

}  // namespace

// The days are written only with the hfoDate switch, matching what HistoryFindOptionFromJson
// reads.
json HistoryFindOptionToJson(const THistory_FindOptionRec& Option) {
  json o = {{"KeyWord", Option.KeyWord}, {"Options", Option.Options}};
  if (Option.Options & hfoDate) {
    o["FirstDay"] = FormatDateText(Option.FirstDay);
    o["LastDay"] = FormatDateText(Option.LastDay);
  }
  return o;
}

namespace {

// The text must be exactly ten characters and scan as exactly three numbers; a trailing %c that
// matches makes four and is refused, for example a one-digit month that leaves a spare character
// at the end. TryEncodeDate then refuses days that do not exist.
TDateTime DayOf(const TApiArgs& In, const char* Name) {
  const std::string text = In.Str(Name);
  int y = 0, m = 0, d = 0;
  char tail = 0;
  TDateTime day = 0;
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
      !TryEncodeDate(y, m, d, day))
    In.Refuse(Name, "应是日期");
  return day;
}

}  // namespace

THistory_FindOptionRec HistoryFindOptionFromJson(const json& Value) {
  const TApiArgs in(Value, "查询条件");
  in.MustBeObject();
  THistory_FindOptionRec option;
  // A search without a condition would be a statement the database refuses.
  option.Options = static_cast<uint8_t>(in.IntIn("Options", 1, hfoCaption | hfoDate));
  // KeyWord and the days are read only when their switch is set, so a field for an unset switch is
  // never required.
  if (option.Options & hfoCaption) option.KeyWord = in.Str("KeyWord");
  if (option.Options & hfoDate) {
    option.FirstDay = DayOf(in, "FirstDay");
    option.LastDay = DayOf(in, "LastDay");
  }
  return option;
}

// "history.find" acts on the browser window, while the "historyFind." operations act on the search
// dialog.
void RegisterHistoryOperations(TApiRegistry& Registry) {
  Registry.Add("OpenHistoryWindow", OpenHistoryWindow);
  Registry.Add("history.all", HistoryAll);
  Registry.Add("history.today", HistoryToday);
  Registry.Add("history.rows", HistoryRows);
  Registry.Add("history.change", HistoryChange);
  Registry.Add("history.showtest", HistoryShowTest);
  Registry.Add("history.retakewrong", HistoryRetakeWrong);
  Registry.Add("history.review", HistoryReview);
  Registry.Add("history.find", HistoryFind);
  Registry.Add("historyFind.open", HistoryFindOpen);
  Registry.Add("historyFind.change", HistoryFindChange);
  Registry.Add("historyFind.ok", HistoryFindOK);
}
