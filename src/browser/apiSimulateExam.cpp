// apiSimulateExam: the simulated exam setup dialog over HTTP — its controls as
// JSON, OK handed to TfrmSimulateExam, and the exam started once it closes.
#include "browser/apiSimulateExam.h"

#include <memory>

#include "answer/ufrmTest.h"
#include "testbuild/PageURL.h"

namespace {

const char* const ViewScript = "js/views/frmSimulateExam.js";

json CheckList(const char* Column, int Width, const std::vector<std::string>& Captions,
               const std::vector<bool>& Checked) {
  json items = json::array();
  for (size_t i = 0; i < Captions.size(); ++i)
    items.push_back({{"caption", Captions[i]}, {"checked", static_cast<bool>(Checked[i])}});
  return {{"column", Column}, {"columnWidth", Width}, {"items", items}};
}

json State(const TfrmSimulateExam& Form) {
  json pages = json::array();
  for (const char* p : SimulateExamPageCaptions) pages.push_back(p);
  json ranges = json::array();
  for (int i = 0; i < TestRangButtonCount; ++i)
    ranges.push_back(
        {{"id", TestRangButtonNames[i]}, {"caption", TestRangButtonCaptions[i]}, {"checked", Form.rbChecked[i]}});
  std::vector<std::string> subjects, sources;
  for (const TTestSubjectRec& s : Form.Subjects) subjects.push_back(s.Subject);
  for (const TTestSourceRec& s : Form.Sources) sources.push_back(s.Source);
  return {{"caption", Form.Caption},
          {"btnOKCaption", TfrmSimulateExam::btnOKCaption},
          {"width", Form.ClientWidth},
          {"fontSize", StyleRowFontSize},
          {"activePage", Form.PageControl1ActivePage},
          {"pages", pages},
          {"rows", StylePanelsToJson(Form.Rows)},
          {"ranges", ranges},
          {"lvSubjectRange", CheckList(TfrmSimulateExam::SubjectColumn, TfrmSimulateExam::ColumnWidth, subjects,
                                       Form.lvSubjectRangeChecked)},
          {"lvSourceRange", CheckList(TfrmSimulateExam::SourceColumn, TfrmSimulateExam::ColumnWidth, sources,
                                      Form.lvSourceRangeChecked)}};
}

json OpenSimulateExamSetup(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmSimulateExam>();
  std::string error;
  try {
    form->FormCreate();
  } catch (const EStylePanelError& e) {
    // The dialog still opens, as far as it was prepared; the view shows the
    // error over it.
    error = e.what();
  }
  json args = State(*form);
  if (!error.empty()) args["error"] = error;
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args))}};
}

std::vector<bool> ReadChecks(const TApiContext& Ctx, const char* Name, size_t Count) {
  return Ctx.BoolList(Name, Count);
}

json SimulateExamOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmSimulateExam>();
  ReadStyleEdits(Ctx, form->Rows);
  const long long range = Ctx.Int("range");
  for (int i = 0; i < TestRangButtonCount; ++i) form->rbChecked[i] = i == range;
  form->lvSubjectRangeChecked = ReadChecks(Ctx, "lvSubjectRange", form->Subjects.size());
  form->lvSourceRangeChecked = ReadChecks(Ctx, "lvSourceRange", form->Sources.size());
  form->btnOKClick();
  if (form->ModalResult != mrOK) {
    // The view brings the tab of the refusal to the front before it shows
    // the box, so the box's message comes back with the result.
    json boxes = Ctx.Messages;
    Ctx.Messages.clear();
    return {{"ModalResult", static_cast<int>(form->ModalResult)},
            {"activePage", form->PageControl1ActivePage},
            {"messages", boxes}};
  }
  // The dialog is gone before the questions are drawn: an exam that finds
  // none is reported with the dialog already closed.
  Ctx.CloseForm(Ctx.Str("window"));
  auto test = StartSimulateExam(form->Exam);
  return {{"ModalResult", static_cast<int>(mrOK)}, {"test", test->WindowID}};
}

}  // namespace

json StylePanelsToJson(const TStylePanels& Rows) {
  json rows = json::array();
  for (int n = 1; n <= StylePanelCount; ++n) {
    const TStylePanel& r = Rows[n];
    rows.push_back(
        {{"n", n},
         {"visible", r.Visible},
         {"tag", r.Tag},
         {"left", r.Left},
         {"top", r.Top},
         {"width", r.Width},
         {"height", r.Height},
         {"lblStyleF", {{"caption", r.lblStyleFCaption}, {"left", r.lblStyleFLeft}, {"top", r.lblStyleFTop}}},
         {"edtStyle",
          {{"text", r.edtStyleText},
           {"left", r.edtStyleLeft},
           {"width", r.edtStyleWidth},
           {"height", r.edtStyleHeight}}},
         {"lblStyleB", {{"caption", r.lblStyleBCaption}, {"left", r.lblStyleBLeft}, {"top", r.lblStyleBTop}}}});
  }
  return rows;
}

void ReadStyleEdits(const TApiContext& Ctx, TStylePanels& Rows) {
  // One entry per panel; null where the panel shows no style.
  const json& list = Ctx.List("edtStyle", StylePanelCount);
  for (int n = 1; n <= StylePanelCount; ++n) {
    const json& v = list[n - 1];
    if (v.is_null()) continue;
    if (!v.is_string()) Ctx.Refuse("edtStyle", "只能是文本或空");
    Rows[n].edtStyleText = v.get<std::string>();
  }
}

void RegisterSimulateExamOperations(TApiRegistry& Registry) {
  Registry.Add("OpenSimulateExamSetup", OpenSimulateExamSetup);
  Registry.Add("simulateExam.ok", SimulateExamOK);
}
