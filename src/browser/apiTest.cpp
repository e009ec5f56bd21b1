// apiTest: the test window, its result window and its star dialog over HTTP.
#include "browser/apiTest.h"

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "answer/ufrmTest.h"
#include "answer/ufrmTest_Result.h"
#include "answer/ufrmTest_Review.h"
#include "answer/ufrmTestStar.h"
#include "browser/apiFilterTest.h"
#include "browser/apiGetTestError.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"
#include "testbuild/clsCreateTest_Chapter.h"

using json = nlohmann::json;

namespace {

// Every window helper below reaches the operation being served through this, including ShowForm
// and DockForm, which the presenter installed in RegisterTestOperations calls without a context
// argument; a call outside an operation throws std::logic_error instead of using a null context.
TApiContext& Context() {
  TApiContext* ctx = CurrentApiContext();
  if (!ctx) throw std::logic_error("apiTest: a window can only be shown during an operation");
  return *ctx;
}

// View scripts are resolved under the "js/" folder of the menu URL, e.g. Script "views/a.js" gives
// GetMenuURL() + "js/views/a.js".
std::string ScriptURL(const std::string& Script) { return GetMenuURL() + "js/" + Script; }

json ControlJson(const char* Id, const std::string& Caption) { return {{"id", Id}, {"caption", Caption}}; }

// Declared ahead because the review window's arguments in FormArgs carry its page operations.
json OpsJson(const TPageOps& Ops);

// What the test view renders: the button bar, left to right.
json TestFormArgs(const TfrmTest& Form) {
  // The array order is the bar's order; only the show-all caption comes from the form, every other
  // caption is fixed.
  json bar = json::array(
      {ControlJson("Label1", "字体:"), ControlJson("btnBig", "大"), ControlJson("btnLittle", "小"),
       ControlJson("btnHTMLSetting", "界面设置"), ControlJson("btnPrint", "打印试题"),
       ControlJson("btnFilter", "试题过滤"), ControlJson("btnShowAllAnswer", Form.btnShowAllAnswerCaption),
       ControlJson("btnReTest", "重新答题"), ControlJson("btnOK", "批阅试题"), ControlJson("btnCancel", "退出")});
  // docked, host and control tell the view whether it renders into an overlay of its own or into
  // the host's control.
  return {{"controls", bar},
          {"docked", Form.Docked},
          {"host", Form.HostHandle},
          {"control", Form.HostControl},
          {"caption", Form.Caption}};
}

// The view arguments are chosen by the form's dynamic type, tried as test, result, review, then
// star; any other form gets an empty object.
json FormArgs(const TfrmBaseForm& Form) {
  if (auto test = dynamic_cast<const TfrmTest*>(&Form)) return TestFormArgs(*test);
  // The result window hides OK, makes Cancel the default and shows the retake-wrong button only
  // when the result form enabled it.
  if (auto result = dynamic_cast<const TfrmTest_Result*>(&Form))
    return {{"btnOKVisible", false},
            {"btnCancelCaption", TfrmTest_Result::btnCancelCaption},
            {"btnCancelIsDefault", true},
            {"btnRetakeWrong",
             {{"caption", TfrmTest_Result::btnRetakeWrongCaption}, {"visible", result->btnRetakeWrongEnabled}}}};
  if (auto review = dynamic_cast<const TfrmTest_Review*>(&Form))
    return {{"caption", review->Caption},
            {"note", review->Note},
            {"legend", TfrmTest_Review::LegendText},
            {"btnCancelCaption", TfrmTest_Review::btnCancelCaption},
            {"btnResult",
             {{"hide", TfrmTest_Review::btnHideResultCaption}, {"show", TfrmTest_Review::btnShowResultCaption}}},
            {"ops", OpsJson(review->PageOps)}};
  // Levels are numbered from 1: index i gets tag i + 1, the same range StarChoose accepts through
  // IntIn("tag", 1, LevelCount).
  if (auto star = dynamic_cast<const TfrmTestStar*>(&Form)) {
    json levels = json::array();
    for (int i = 0; i < TfrmTestStar::LevelCount; ++i)
      levels.push_back(
          {{"id", TfrmTestStar::LevelControls[i]}, {"caption", TfrmTestStar::LevelCaptions[i]}, {"tag", i + 1}});
    return {{"page", TfrmTestStar::PageCaption}, {"levels", levels}, {"checked", star->Checked}};
  }
  return json::object();
}

// The arguments are built before the move, because std::move hands the pointer to OpenForm and
// leaves Form empty; the result is the window id OpenForm gives.
std::string ShowForm(std::shared_ptr<TfrmBaseForm> Form, const std::string& Script) {
  json args = FormArgs(*Form);
  return Context().OpenForm(std::move(Form), ScriptURL(Script), std::move(args));
}

// A docked window is kept like any other, but its view goes into the host's
// control instead of an overlay window of its own.
std::string DockForm(std::shared_ptr<TfrmTest> Form) {
  TApiContext& ctx = Context();
  std::string id = Form->WindowID;
  // A form without a window id is registered once through OpenForm, and the open action that
  // OpenForm appends (relied on being the last) is erased, so only the testdock action below shows
  // it; a form that already has an id is docked again without a second registration.
  if (id.empty()) {
    id = ctx.OpenForm(Form, ScriptURL(TestViewScript));
    ctx.Actions.erase(ctx.Actions.end() - 1);
  }
  ctx.Actions.push_back({{"kind", "testdock"},
                         {"window", id},
                         {"host", Form->HostHandle},
                         {"control", Form->HostControl},
                         {"script", ScriptURL(TestViewScript)},
                         {"args", TestFormArgs(*Form)}});
  return id;
}

// Maps the judge state to the name the view reads; jsOpen and any value the switch does not name
// fall to "open".
const char* JudgeStateName(TJudgeState State) {
  switch (State) {
    case jsRight: return "right";
    case jsWrong: return "wrong";
    case jsOpen: break;
  }
  return "open";
}

// Same mapping as JudgeStateName, but to the form's display texts, with the open text as the
// fallback.
const char* JudgeStateText(TJudgeState State) {
  switch (State) {
    case jsRight: return TfrmTest::JudgedRightText;
    case jsWrong: return TfrmTest::JudgedWrongText;
    case jsOpen: break;
  }
  return TfrmTest::JudgeOpenText;
}

// Each page operation becomes {op: name} plus only the fields its kind uses; the kinds listed last
// carry nothing beyond their name.
json OpsJson(const TPageOps& Ops) {
  json list = json::array();
  for (const TPageOp& op : Ops) {
    json o = {{"op", PageOpName(op.Kind)}};
    switch (op.Kind) {
      case poShowAllAnswers:
      case poHideAllAnswers: o["text"] = op.Text; break;
      case poResetAnswers:
        o["text"] = op.Text;
        o["color"] = op.Color;
        o["selectValue"] = op.SelectValue;
        break;
      case poToggleAnswer:
        o["button"] = op.ButtonID;
        o["answer"] = op.AnswerID;
        o["text"] = op.Text;
        o["shownText"] = op.ShownText;
        break;
      case poColourMarkers: {
        json markers = json::array();
        for (const TReplyColourRec& c : op.Colours) markers.push_back({{"id", c.MarkerID}, {"color", c.Color}});
        o["markers"] = markers;
        break;
      }
      case poSubmitForm: o["form"] = op.FormName; break;
      case poPrint: o["failMessage"] = op.FailMessage; break;
      case poShowMarks: {
        json marks = json::array();
        for (const TQuestionMarkState& m : op.Marks) {
          json links = json::array();
          for (const TPageLinkState& l : m.Links)
            links.push_back({{"command", l.Command}, {"caption", l.Caption}, {"title", l.Title}, {"marked", l.Marked}});
          // Each question's marks target the tool bar whose id is "ToolBar" plus its AllTestID,
          // e.g. question 42 gives "ToolBar42".
          marks.push_back({{"toolBar", "ToolBar" + std::to_string(m.AllTestID)}, {"links", links}});
        }
        o["marks"] = marks;
        break;
      }
      case poFillReplies: {
        json fills = json::array();
        for (const TReplyFillRec& f : op.Fills) fills.push_back({{"name", f.Name}, {"reply", f.Reply}});
        o["fills"] = fills;
        break;
      }
      case poSelfJudge: {
        json items = json::array();
        for (const TSelfJudgeItem& j : op.Panels)
          items.push_back({{"question", j.AllTestID},
                           {"reply", j.ReplyName},
                           {"panel", j.PanelID},
                           {"marker", j.MarkerID},
                           {"reference", j.Reference},
                           {"state", JudgeStateName(j.State)},
                           {"stateText", JudgeStateText(j.State)}});
        o["items"] = items;
        // replace is true only when the op's Text is exactly "all"; any other text gives false.
        o["replace"] = op.Text == "all";
        // The panel captions travel with every SelfJudge op, so each op carries all the texts its
        // panels need.
        o["captions"] = {{"prompt", TfrmTest::JudgeCaption},        {"reference", TfrmTest::JudgeReferenceCaption},
                         {"right", TfrmTest::JudgeRightCaption},    {"wrong", TfrmTest::JudgeWrongCaption},
                         {"rightLabel", TfrmTest::JudgeRightLabel}, {"wrongLabel", TfrmTest::JudgeWrongLabel}};
        break;
      }
      case poShowToolBars:
      case poHideToolBars:
      case poLockInputs:
      case poDropPanels: break;
    }
    list.push_back(std::move(o));
  }
  return list;
}

void PageOps(TApiContext& Ctx, const TfrmTest& Form, const TPageOps& Ops) {
  // An empty list adds no action at all, so the view never receives a testpage action with nothing
  // to run.
  if (Ops.empty()) return;
  // Addressed by the form's WindowID, so the form must already have been opened.
  Ctx.Actions.push_back({{"kind", "testpage"}, {"window", Form.WindowID}, {"ops", OpsJson(Ops)}});
}

// Keep: the docked test stays shown while its host decides (it holds
// replies that closing would lose).
void HostEvent(TApiContext& Ctx, const TfrmTest& Form, const char* Event, bool Keep = false) {
  Ctx.Actions.push_back({{"kind", "testevent"},
                         {"window", Form.WindowID},
                         {"host", Form.HostHandle},
                         {"control", Form.HostControl},
                         {"event", Event},
                         {"keep", Keep}});
}

// The view's account of the page's replies ("" or absent: none entered).
std::string RepliesArg(TApiContext& Ctx) {
  // An absent or null "replies" both count as no replies entered, giving "".
  return Ctx.Has("replies") && !Ctx.Get("replies").is_null() ? Ctx.Str("replies") : std::string();
}

// ShowInfo boxes of an operation are shown before its actions; these must
// follow the closing of the window the action closes.
void MessagesAfterActions(TApiContext& Ctx) {
  // Each pending box is issued again through Message, after the close action already in Actions;
  // clearing the list keeps it from also showing before that action.
  for (const std::string& m : Ctx.Messages) Ctx.Message(m, InfoCaption);
  Ctx.Messages.clear();
}

json TestOpenChapter(TApiContext& Ctx) {
  const int cptID = static_cast<int>(Ctx.Int("cptid"));
  TCreateTest_Chapter builder;
  const std::string page = builder.CreateTest(cptID);
  // The response carries the id of the window holding the page the builder produced for chapter
  // cptID.
  auto form = ShowTestModal(page, ChapterTestRec(cptID), false);
  return {{"window", form->WindowID}};
}

json TestNavigate(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  std::string postData;
  // An absent or null postData is passed as "", which the header documents as a link rather than a
  // submission.
  if (Ctx.Has("postData") && !Ctx.Get("postData").is_null()) postData = Ctx.Str("postData");
  // The form decides the whole navigation; the rest only turns its answer into actions, in this
  // order: page ops, notice, the marking's windows and question, then the command.
  const TTestNavigation nav = form->WebBrowser1BeforeNavigate2(Ctx.Str("url"), postData, RepliesArg(Ctx));
  PageOps(Ctx, *form, nav.Ops);
  if (!nav.Notice.empty()) Ctx.Notice(nav.Notice);
  // After a marking, the result window is opened with its retake button shown only when the
  // marking found wrong questions; testwait ties it to this test window, the save question
  // follows, and testretake comes after that question.
  if (nav.Marked) {
    auto result = ShowTestResult(nav.ResultPage, !form->WrongOfLastMarking().empty());
    Ctx.Actions.push_back({{"kind", "testwait"}, {"window", result->WebBrowser1.Window}, {"test", form->WindowID}});
    Ctx.Ask(TfrmTest::SaveQuestion, "test.save", {{"window", form->WindowID}});
    // After the save question: the re-take the result window asked for, if any.
    Ctx.Actions.push_back({{"kind", "testretake"}, {"window", form->WindowID}});
  }
  switch (nav.Command) {
    // The star dialog records the question and the test window the rating is for; StarChoose reads
    // both back once a level is chosen.
    case tcStarTest: {
      auto star = AskStarLevel(nav.StarLevel);
      star->AllTestID = nav.AllTestID;
      star->TestWindow = form->WindowID;
      break;
    }
    case tcReportError: OpenErrorEntryFromTest(Ctx, nav.AllTestID, nav.Answer); break;
    case tcUnknown: Ctx.Message(nav.Message, ApplicationTitle); break;
    default: break;
  }
  // cancel tells the view whether to stop its own navigation.
  return {{"cancel", nav.Cancel}, {"url", nav.URL}};
}

json TestSave(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  int historyID = 0;
  try {
    // SaveMarkedTest returns the new history id, 0 when no marking waited.
    historyID = form->SaveMarkedTest();
  } catch (const ESQLiteException& e) {
    // Nothing was stored and the marking still waits: the learner is told
    // why in words and offered the save again instead of a raw error.
    Ctx.Ask(TfrmTest::SaveFailedText(e), "test.save", {{"window", form->WindowID}});
    return {{"historyID", 0}, {"failed", true}};
  }
  // Only a docked test that actually stored a record tells its host WM_TESTSAVED.
  if (historyID > 0 && form->Docked) HostEvent(Ctx, *form, "WM_TESTSAVED");
  return {{"historyID", historyID}};
}

json TestJudge(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  const int question = static_cast<int>(Ctx.Int("question"));
  const bool right = Ctx.Bool("right");
  try {
    // JudgeReply stores the judgement and returns the page ops; if it throws, no ops are pushed.
    PageOps(Ctx, *form, form->JudgeReply(question, right));
  } catch (const ESQLiteException& e) {
    // Nothing was stored and the window still shows the earlier judgement.
    Ctx.Message(TfrmTest::JudgeFailedText(e), InfoCaption);
    return {{"judged", false}};
  }
  return {{"judged", true}};
}

json TestRetakeWrong(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  auto retake = form->RetakeWrongOfMarking();
  return {{"test", retake->WindowID}};
}

json TestOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  PageOps(Ctx, *form, form->btnOKClick());
  return json::object();
}

json TestShowAll(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  PageOps(Ctx, *form, form->btnShowAllAnswerClick());
  // The button's caption after the click goes back so the view can relabel it.
  return {{"btnShowAllAnswer", form->btnShowAllAnswerCaption}};
}

json TestReTest(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  // Nothing is reset here; "test.reset" runs only when the learner confirms the question.
  Ctx.Ask(TfrmTest::ReTestQuestion, "test.reset", {{"window", form->WindowID}});
  return json::object();
}

json TestReset(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  PageOps(Ctx, *form, form->ResetAnswers());
  return json::object();
}

json TestPrint(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  PageOps(Ctx, *form, form->btnPrintClick());
  return json::object();
}

json TestFilter(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  form->btnFilterClick();
  // The view opens the filter dialog on this question; its choice returns through
  // test.applyfilter.
  return {{"question", TfrmTest::FilterQuestion}};
}

json TestApplyFilter(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  form->ApplyFilter(TestFilterFromJson(Ctx.Get("filter")));
  return json::object();
}

json TestFont(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  const std::string direction = Ctx.Str("direction");
  // Anything other than "+" or "-" is refused, so direction[0] is the sign handed to
  // ChangeFontSize.
  if (direction != "+" && direction != "-") Ctx.Refuse("direction", "只能是+或-");
  return {{"sizes", form->ChangeFontSize(direction[0], Ctx.StrList("sizes"))}};
}

json TestTick(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  // The tick runs with the current time; the caption it leaves is sent back for the view to show.
  form->tmrTestTimeTimer(Now());
  return {{"caption", form->Caption}};
}

json TestClose(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  // When the form allows closing, the host is told at once; keep is true while the page holds
  // unsaved replies.
  if (form->FormCloseQuery()) {
    // Docked: the window hides itself and the host decides what follows;
    // a page with replies not saved stays in view, so that "否" to the
    // host's question leaves it as it was.
    HostEvent(Ctx, *form, "WM_TESTCLOSE", form->HasUnsavedReplies(RepliesArg(Ctx)));
    return {{"closed", true}};
  }
  // Otherwise the closing waits for the question; its confirming answer runs test.closeyes.
  Ctx.Ask(form->CloseQuestionText(), "test.closeyes", {{"window", form->WindowID}});
  return {{"closed", false}};
}

json TestCloseYes(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  Ctx.CloseForm(form->WindowID);
  return json::object();
}

json StarChoose(TApiContext& Ctx) {
  auto star = Ctx.Form<TfrmTestStar>();
  // Only tags 1 to LevelCount pass, the same tags FormArgs gave the levels.
  const long long tag = Ctx.IntIn("tag", 1, TfrmTestStar::LevelCount);
  star->rbOneStarClick(static_cast<int>(tag));
  // The dialog is closed before the rating is stored and before the box below, so that box follows
  // the closing.
  Ctx.CloseForm(Ctx.Str("window"));
  // The test window may have been closed meanwhile; the rating still holds
  // (its view then ignores the operations).
  const TfrmTest::TMarkSet set = TfrmTest::SetQuestionStar(star->AllTestID, star->ChosenStar);
  // Ops go to the test window recorded when the dialog was opened, and only when there are some.
  if (!set.Ops.empty())
    Ctx.Actions.push_back({{"kind", "testpage"}, {"window", star->TestWindow}, {"ops", OpsJson(set.Ops)}});
  Ctx.Notice(set.Notice);
  MessagesAfterActions(Ctx);
  return json::object();
}

// The marks of the questions of a page just loaded (the ids of its tool
// bars): the page operations that show them, for the view to run itself.
json TestMarks(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmTest>();
  const json& list = Ctx.List("ids");
  // More than any page holds: a view that sends this is broken.
  if (list.size() > 100000) Ctx.Refuse("ids", "过长");
  std::vector<int> ids;
  ids.reserve(list.size());
  for (const json& id : list) {
    // Each id must be an integer within int range, checked before the cast, e.g. 3000000000 is
    // refused rather than truncated.
    if (!id.is_number_integer() || id.get<long long>() < INT_MIN || id.get<long long>() > INT_MAX)
      Ctx.Refuse("ids", "应是整数的列表");
    ids.push_back(static_cast<int>(id.get<long long>()));
  }
  return {{"ops", OpsJson(TfrmTest::ShowQuestionMarks(ids))}};
}

}  // namespace

void RegisterTestOperations(TApiRegistry& Registry) {
  // The presenter is installed here, before any operation can show a test window: ShowForm for
  // windows of their own, DockForm for docked tests.
  SetTestWindowPresenter({ShowForm, DockForm});
  Registry.Add("test.openchapter", TestOpenChapter);
  Registry.Add("test.navigate", TestNavigate);
  Registry.Add("test.save", TestSave);
  Registry.Add("test.judge", TestJudge);
  Registry.Add("test.retakewrong", TestRetakeWrong);
  Registry.Add("test.ok", TestOK);
  Registry.Add("test.showall", TestShowAll);
  Registry.Add("test.retest", TestReTest);
  Registry.Add("test.reset", TestReset);
  Registry.Add("test.print", TestPrint);
  Registry.Add("test.filter", TestFilter);
  Registry.Add("test.applyfilter", TestApplyFilter);
  Registry.Add("test.font", TestFont);
  Registry.Add("test.tick", TestTick);
  Registry.Add("test.close", TestClose);
  Registry.Add("test.closeyes", TestCloseYes);
  Registry.Add("star.choose", StarChoose);
  Registry.Add("test.marks", TestMarks);
}
