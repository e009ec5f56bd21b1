// apiReportTestError: the error report list over HTTP — its rows as JSON,
// the buttons handed to TfrmReportTestError, and the entry dialog reused for
// editing a row of the list.
#include "browser/apiReportTestError.h"

#include <climits>
#include <memory>

#include "feedback/ufrmGetTestError.h"
#include "feedback/ufrmReportTestError.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"

using json = nlohmann::json;

namespace {

// The list and the entry dialog opened from it by Edit are both given this same view script, under
// GetMenuURL().
const char* const ViewScript = "js/views/frmReportTestError.js";

// The entry dialog opened from the list: its OK writes the row of the list
// by key instead of saving a report from a test page.
class TfrmGetTestErrorForList : public TfrmGetTestError {
 public:
  // A weak pointer, so the dialog does not keep a closed list alive; EditOK locks it and refuses
  // with "窗口已经关闭" when the list is gone.
  std::weak_ptr<TfrmReportTestError> List;
  // The list's ItemIndex at the moment the dialog opened, which ApplyEdit later writes back to; -1
  // until Edit sets it.
  int Row = -1;
};

// Rows and questionHints are filled from the same index, so hint i belongs to row i; itemIndex is
// sent as -1 unless the form reports a selection.
json State(const TfrmReportTestError& Form) {
  json columns = json::array();
  for (const TReportColumn& c : ReportColumns) columns.push_back({{"caption", c.Caption}, {"width", c.Width}});
  json rows = json::array(), hints = json::array();
  for (int i = 0; i < static_cast<int>(Form.Reports.size()); ++i) {
    rows.push_back(Form.lvReportTestErrorData(i));
    hints.push_back(Form.QuestionHint(i));
  }
  return {{"caption", Form.Caption},
          {"columns", columns},
          {"rows", rows},
          {"questionHints", hints},
          {"itemIndex", Form.Selected() ? Form.ItemIndex : -1},
          {"captions",
           {{"btnReportOneData", TfrmReportTestError::btnReportOneDataCaption},
            {"btnReportAllData", TfrmReportTestError::btnReportAllDataCaption},
            {"btnExport", TfrmReportTestError::btnExportCaption},
            {"BitBtn5", TfrmReportTestError::BitBtn5Caption},
            {"BitBtn4", TfrmReportTestError::BitBtn4Caption},
            {"btnCancel", TfrmReportTestError::btnCancelCaption},
            {"SaveDialog1", TfrmReportTestError::btnExportCaption},
            {"SaveDialogLabel", "文件名"}}}};
}

// The list addressed by "window", with the selection the view sends ("row").
std::shared_ptr<TfrmReportTestError> ListForm(TApiContext& Ctx) {
  // Returns the form that "window" names.
  auto form = Ctx.Form<TfrmReportTestError>();
  // The selection is taken from "row" only when the request carries it; otherwise the form keeps
  // its last ItemIndex.
  if (Ctx.Has("row")) {
    const long long row = Ctx.Int("row");
    // Out-of-range rows become "no selection": with 5 reports, row 5 or -2 gives -1, while row 3
    // gives 3.
    form->ItemIndex = row < 0 || row >= static_cast<long long>(form->Reports.size()) ? -1 : static_cast<int>(row);
  }
  return form;
}

json OpenErrorReportList(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmReportTestError>();
  form->FormCreate();
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, State(*form))}};
}

json ReportState(TApiContext& Ctx) { return State(*ListForm(Ctx)); }

json ReportOne(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  const std::string question = form->ReportOneQuestion();
  // A non-empty question means the row needs a confirmation first, so nothing is sent now; the
  // view asks and then calls reportOneSend with the learner's answer.
  if (!question.empty()) return {{"ask", question}};
  form->btnReportOneDataClick(true);
  return {{"state", State(*form)}};
}

json ReportOneSend(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  form->btnReportOneDataClick(Ctx.Bool("send"));
  return {{"state", State(*form)}};
}

json ReportAll(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  // The follow-up carries only "window", so reportAllYes acts on this same list.
  Ctx.Ask(TfrmReportTestError::ReportAllQuestion, "reportTestError.reportAllYes", {{"window", Ctx.Str("window")}});
  return json::object();
}

json ReportAllYes(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  form->btnReportAllDataClick();
  return State(*form);
}

json Delete(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  form->BitBtn4Check();
  // The follow-up carries the ItemIndex as it stands after ListForm and BitBtn4Check, so deleteYes
  // acts on the same row even if the view's selection changes in between.
  Ctx.Ask(TfrmReportTestError::DeleteQuestion, "reportTestError.deleteYes",
          {{"window", Ctx.Str("window")}, {"row", form->ItemIndex}});
  return json::object();
}

json DeleteYes(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  form->BitBtn4Click();
  return State(*form);
}

json Edit(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  // The dialog is filled from the record that BitBtn5Check returns for the selected row.
  const TReportErrorRec& row = form->BitBtn5Check();
  auto dialog = std::make_shared<TfrmGetTestErrorForList>();
  dialog->AllTestID = row.AllTestID;
  dialog->IsNew = false;
  dialog->IsReport = row.IsReport;
  // EditOK never reads mmoAnswer back from the request, so this text reaches ApplyEdit unchanged;
  // only the right answer and the other error can be edited.
  dialog->mmoAnswer = MemoText(row.Answer);
  dialog->mmoRightAnswer = MemoText(row.RightAnswer);
  dialog->mmoOtherError = MemoText(row.OtherError);
  dialog->List = form;
  dialog->Row = form->ItemIndex;
  json args = {{"Label1", ErrorEntryNotice},
               {"mmoAnswer", dialog->mmoAnswer},
               {"mmoRightAnswer", dialog->mmoRightAnswer},
               {"mmoOtherError", dialog->mmoOtherError}};
  return {{"window", Ctx.OpenForm(dialog, GetMenuURL() + ViewScript, std::move(args))}};
}

json EditOK(TApiContext& Ctx) {
  auto dialog = Ctx.Form<TfrmGetTestErrorForList>();
  dialog->mmoRightAnswer = MemoText(Ctx.Str("mmoRightAnswer"));
  dialog->mmoOtherError = MemoText(Ctx.Str("mmoOtherError"));
  // OK runs on the dialog before the list is looked up, so if the list has closed by then, the
  // request fails after OK has already run.
  dialog->btnOKClick();
  auto list = dialog->List.lock();
  if (!list) throw EApiBadRequest("窗口已经关闭");
  list->ApplyEdit(dialog->Row, dialog->mmoAnswer, dialog->mmoRightAnswer, dialog->mmoOtherError);
  // The dialog's window is closed only after its values have been written into the list's row.
  Ctx.CloseForm(Ctx.Str("window"));
  return {{"ModalResult", static_cast<int>(dialog->ModalResult)}};
}

json Export(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  // The export check runs before any file name is proposed.
  form->btnExportCheck();
  return {{"FileName", TfrmReportTestError::DefaultExportFileName()}};
}

json ExportTo(TApiContext& Ctx) {
  auto form = ListForm(Ctx);
  // The name returned by CheckExportFileName is the one written to and echoed back, not the raw
  // FileName argument.
  const std::string name = form->CheckExportFileName(Ctx.Str("FileName"));
  form->btnExportClick(name);
  return {{"FileName", name}};
}

}  // namespace

// The two Ask follow-ups ("reportTestError.reportAllYes" and "reportTestError.deleteYes") only
// work if these names are registered exactly as they are written there.
void RegisterReportTestErrorOperations(TApiRegistry& Registry) {
  Registry.Add("OpenErrorReportList", OpenErrorReportList);
  Registry.Add("reportTestError.state", ReportState);
  Registry.Add("reportTestError.reportOne", ReportOne);
  Registry.Add("reportTestError.reportOneSend", ReportOneSend);
  Registry.Add("reportTestError.reportAll", ReportAll);
  Registry.Add("reportTestError.reportAllYes", ReportAllYes);
  Registry.Add("reportTestError.delete", Delete);
  Registry.Add("reportTestError.deleteYes", DeleteYes);
  Registry.Add("reportTestError.edit", Edit);
  Registry.Add("reportTestError.editok", EditOK);
  Registry.Add("reportTestError.export", Export);
  Registry.Add("reportTestError.exportTo", ExportTo);
}
