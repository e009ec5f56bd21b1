// apiGetTestError: the error entry dialog over HTTP.
#include "browser/apiGetTestError.h"

#include <climits>

#include "feedback/ufrmGetTestError.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmGetTestError.js";

json GetTestErrorReport(TApiContext& Ctx) {
  // The id is limited to the int range, so the cast below loses nothing.
  const long long id = Ctx.IntIn("AllTestID", INT_MIN, INT_MAX);
  return {{"window", OpenErrorEntryFromTest(Ctx, static_cast<int>(id), Ctx.Str("Answer"))}};
}

json GetTestErrorOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmGetTestError>();
  // The memo texts pass through MemoText before btnOKClick checks them, and the entry is stored
  // only after that check.
  form->mmoRightAnswer = MemoText(Ctx.Str("mmoRightAnswer"));
  form->mmoOtherError = MemoText(Ctx.Str("mmoOtherError"));
  form->btnOKClick();
  SaveErrorEntry(*form);
  // The dialog closes before the box appears, as the box belongs to the
  // operation that opened it.
  Ctx.CloseForm(Ctx.Str("window"));
  Ctx.Message(ErrorReportSavedMessage, InfoCaption);
  return {{"ModalResult", static_cast<int>(form->ModalResult)}};
}

}  // namespace

// CreateErrorEntry fills the memos, with any earlier report's texts, and the args carry them to
// the view together with the notice label.
std::string OpenErrorEntryFromTest(TApiContext& Ctx, int AllTestID, const std::string& Answer) {
  auto form = CreateErrorEntry(AllTestID, Answer);
  json args = {{"Label1", ErrorEntryNotice},
               {"mmoAnswer", form->mmoAnswer},
               {"mmoRightAnswer", form->mmoRightAnswer},
               {"mmoOtherError", form->mmoOtherError}};
  return Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args));
}

void RegisterGetTestErrorOperations(TApiRegistry& Registry) {
  Registry.Add("getTestError.report", GetTestErrorReport);
  Registry.Add("getTestError.ok", GetTestErrorOK);
}
