// apiUserSetting: the score settings dialog over HTTP — its rows as JSON, OK
// handed to TfrmUserSetting and the changed scores stored.
#include "browser/apiUserSetting.h"

#include <memory>

#include "browser/apiSimulateExam.h"
#include "storage/clsTestUserSetting.h"
#include "testbuild/PageURL.h"
#include "windows/ufrmUserSetting.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmUserSetting.js";

json OpenUserSetting(TApiContext& Ctx) {
  TUserSettingRec rec;
  TTestUserSetting().GetStyleScores(rec);
  auto form = std::make_shared<TfrmUserSetting>(rec);
  std::string error;
  // FormCreate can throw EStylePanelError; catching it here lets the dialog still open, with the
  // text passed to the view instead of failing the whole operation.
  try {
    form->FormCreate();
  } catch (const EStylePanelError& e) {
    error = e.what();
  }
  json pages = json::array();
  for (const char* p : UserSettingPageCaptions) pages.push_back(p);
  json args = {{"caption", form->Caption},
               {"width", form->ClientWidth},
               {"fontSize", StyleRowFontSize},
               {"activePage", form->PageControl1ActivePage},
               {"pages", pages},
               {"btnSetHTMLCaption", TfrmUserSetting::btnSetHTMLCaption},
               {"rows", StylePanelsToJson(form->Rows)}};
  // The "error" key exists only when FormCreate threw, so the view tests its presence rather than
  // an empty text.
  if (!error.empty()) args["error"] = error;
  return {{"window", Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args))}};
}

// The dialog comes from the "window" argument and is gone once closed or dropped. The view's edits
// are read into Rows first, so btnOKClick judges the new texts, and only then is Setting stored.
json UserSettingOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmUserSetting>();
  ReadStyleEdits(Ctx, form->Rows);
  form->btnOKClick();
  SaveUserSetting(form->Setting);
  // "changed" counts every style once Setting.Changed is set, and is 0 otherwise: no edits give 0.
  return {{"ModalResult", static_cast<int>(form->ModalResult)},
          {"changed", form->Setting.Changed ? form->Setting.Styles.size() : 0}};
}

}  // namespace

void RegisterUserSettingOperations(TApiRegistry& Registry) {
  Registry.Add("OpenUserSetting", OpenUserSetting);
  Registry.Add("userSetting.ok", UserSettingOK);
}
