// apiSetHTMLSetting: the display settings dialog over HTTP, and the system's
// font list for its font chooser.
#include "browser/apiSetHTMLSetting.h"

#include <cctype>
#include <memory>

#include "answer/ufrmSetHTMLSetting.h"
#include "platform/clsPlatformFonts.h"
#include "shell/prg.h"
#include "testbuild/PageURL.h"

using json = nlohmann::json;

namespace {

const char* const ViewScript = "js/views/frmSetHTMLSetting.js";

std::string ColourText(TColor Color) { return "#" + ColorToHtml(Color); }

// A colour of the view's colour chooser: exactly "#" and six hex digits.
TColor ColourArg(const TApiArgs& Controls, const char* Name) {
  const std::string text = Controls.Str(Name);
  bool ok = text.size() == 7 && text[0] == '#';
  for (size_t i = 1; ok && i < text.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
  if (!ok) Controls.Refuse(Name, "应是颜色值");
  return HtmlToColor(text);
}

json ControlsToJson(const TfrmSetHTMLSetting& Form) {
  return {{"cbbFonts", Form.cbbFontsItemIndex},
          {"edtFontSize", Form.edtFontSize},
          {"edtLineHeight", Form.edtLineHeight},
          {"shpFontColor", ColourText(Form.shpFontColor)},
          {"shpBackColor", ColourText(Form.shpBackColor)},
          {"chkDarkTheme", Form.chkDarkTheme},
          {"chkLargeText", Form.chkLargeText},
          // What the list shows when no entry is selected: the family in use.
          {"fontFamily", FirstFontFamily(Form.CollectSettings().FontFamily)}};
}

// The view's control values into the dialog.
void ReadControls(const TApiContext& Ctx, TfrmSetHTMLSetting& Form) {
  const TApiArgs c = Ctx.Object("controls");
  Form.cbbFontsItemIndex = static_cast<int>(c.IntIn("cbbFonts", -1, static_cast<long long>(Form.cbbFonts.size()) - 1));
  Form.edtFontSize = c.Str("edtFontSize");
  Form.edtLineHeight = c.Str("edtLineHeight");
  Form.shpFontColor = ColourArg(c, "shpFontColor");
  Form.shpBackColor = ColourArg(c, "shpBackColor");
  for (auto [name, box] :
       {std::pair{"chkDarkTheme", &Form.chkDarkTheme}, std::pair{"chkLargeText", &Form.chkLargeText}}) {
    if (!c.Has(name)) continue;  // a caller that shows no look keeps the one read
    *box = c.Bool(name);
  }
}

json SetHTMLSettingOpen(TApiContext& Ctx) { return {{"window", OpenDisplaySettings(Ctx)}}; }

json SetHTMLSettingPreview(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmSetHTMLSetting>();
  ReadControls(Ctx, *form);
  return {{"setting", HtmlSettingToJson(form->CollectSettings())}};
}

json SetHTMLSettingDefault(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmSetHTMLSetting>();
  form->btnSetDefaultClick();
  return {{"controls", ControlsToJson(*form)}, {"setting", HtmlSettingToJson(form->CollectSettings())}};
}

json SetHTMLSettingOK(TApiContext& Ctx) {
  auto form = Ctx.Form<TfrmSetHTMLSetting>();
  ReadControls(Ctx, *form);
  form->btnOKClick();
  return {{"ModalResult", static_cast<int>(form->ModalResult)},
          {"setting", HtmlSettingToJson(form->Setting)},
          {"look", LookToJson(form->Look)}};
}

}  // namespace

json HtmlSettingToJson(const TTestHtmlSetting& S) {
  return {{"BackgroundColor", S.BackgroundColor},
          {"FontFamily", S.FontFamily},
          {"FontSize", S.FontSize},
          {"FontColor", S.FontColor},
          {"LineHeight", S.LineHeight}};
}

json LookToJson(const TReadingLook& Look) { return {{"dark", Look.Dark}, {"largeText", Look.LargeText}}; }

TArrString ListSystemFontFamilies() { return SortFontNames(PlatformFontFamilies()); }

std::string OpenDisplaySettings(TApiContext& Ctx) {
  auto form = std::make_shared<TfrmSetHTMLSetting>();
  form->FormCreate(ListSystemFontFamilies(), MainCssFileName());
  json args = {// Each entry shows its Chinese name where known, in its own family.
               {"fonts", form->cbbFontsCaptions},
               {"families", form->cbbFonts},
               {"controls", ControlsToJson(*form)},
               {"preview", GetMenuURL() + PreviewPageName}};
  return Ctx.OpenForm(form, GetMenuURL() + ViewScript, std::move(args));
}

void RegisterSetHTMLSettingOperations(TApiRegistry& Registry) {
  Registry.Add("setHTMLSetting.open", SetHTMLSettingOpen);
  // "界面设置" of the main page: the same dialog without a test to restyle.
  Registry.Add("OpenDisplaySettings", SetHTMLSettingOpen);
  Registry.Add("setHTMLSetting.preview", SetHTMLSettingPreview);
  Registry.Add("setHTMLSetting.default", SetHTMLSettingDefault);
  Registry.Add("setHTMLSetting.ok", SetHTMLSettingOK);
}
