// ufrmSetHTMLSetting: the display settings dialog "考试界面设置" — the five
// values of the question pages' .TestBody rule, read from and saved to
// css/main.css, with a live preview on Test_UserSetting.html.
//
// In the browser the dialog is the view Menu/js/views/frmSetHTMLSetting.js.
// A view that wants the settings edited and applied to its page does
//   import { editDisplaySettings, applySettingsToPage } from './frmSetHTMLSetting.js';
//   const setting = await editDisplaySettings();   // null on 取消
//   if (setting) applySettingsToPage(setting, frame.contentDocument);
// (editDisplaySettings is EditDisplaySettings, applySettingsToPage is
// ApplySettingsToPage; the setting is a TTestHtmlSetting as JSON with the
// field names of the record.)
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "shell/prg.h"
#include "shell/ufrmBaseModalForm.h"

/// The installation file of the preview, in the page folder Menu/.
inline constexpr const char* PreviewPageName = "Test_UserSetting.html";
/// The rule of the question pages and the comment written before it.
inline constexpr const char* TestBodySelector = ".TestBody";
inline constexpr const char* TestBodyComment = "考试界面";

/// What the dialog shows for a property the style sheet does not give.
TTestHtmlSetting SheetFallbackSettings();
/// What "恢复为默认值" puts into the dialog.
TTestHtmlSetting DefaultSettings();

/// Globe->MenuPath + "css/main.css".
std::string MainCssFileName();
/// The settings in the .TestBody rule of the style sheet CssFileName, over
/// SheetFallbackSettings (property names compared in lower case; a later
/// property of the same name wins). Throws as TCssFile when the file is missing.
TTestHtmlSetting ReadSettings(const std::string& CssFileName);
/// Replaces the .TestBody rule of CssFileName by one holding exactly the five
/// values (comment "考试界面") and writes the whole sheet back normalised. A
/// sheet without a .TestBody rule gets none. Throws as TCssFile.
void SaveSettings(const std::string& CssFileName, const TTestHtmlSetting& Setting);

/// The font families as the list shows them: duplicates dropped (letter case
/// ignored), sorted without regard to case.
TArrString SortFontNames(const TArrString& Names);
/// The first family of a font-family value, without quotes ("宋体,serif" -> "宋体").
std::string FirstFontFamily(const std::string& FontFamily);
/// A family name as written in a font-family value: as it is when CSS reads
/// it unquoted (words of letters, digits, "-", "_" or non-ASCII characters,
/// none starting with a digit), else in double quotes.
std::string CssFontFamilyName(const std::string& Name);

class TfrmSetHTMLSetting : public TfrmBaseModalForm {
 public:
  TfrmSetHTMLSetting();
  const char* ClassName() const override { return "TfrmSetHTMLSetting"; }

  /// Fills cbbFonts with FontNames (the system's families, see SortFontNames),
  /// then ReadSettings(CssFileName) and ShowSettings. Throws when the style
  /// sheet is missing or holds a colour that is not six hex digits; the
  /// dialog then does not open.
  void FormCreate(const TArrString& FontNames, const std::string& CssFileName);

  /// Values into the controls: the font whose name is FirstFontFamily of
  /// FontFamily (case ignored; none selected when it is not in the list),
  /// the colours (black / white when empty), the sizes without their units.
  void ShowSettings(const TTestHtmlSetting& Setting);
  /// Controls into a setting. With no font selected the family shown last by
  /// ShowSettings is kept, so a family that is not installed survives OK.
  TTestHtmlSetting CollectSettings() const;

  /// "恢复为默认值": ShowSettings(DefaultSettings()); nothing is saved.
  void btnSetDefaultClick() { ShowSettings(DefaultSettings()); }
  /// CollectSettings into Setting, SaveSettings, close with OK.
  void btnOKClick() override;

  // Controls.
  TArrString cbbFonts;
  int cbbFontsItemIndex = -1;  // -1: no entry selected
  std::string edtFontSize = "12";
  std::string edtLineHeight = "100";
  TColor shpFontColor = 0x000000;
  TColor shpBackColor = 0xFFFFFF;

  std::string CssFileName;   // the style sheet OK writes
  TTestHtmlSetting Setting;  // what OK collected and saved

 private:
  std::string FShownFamily;  // FontFamily of the last ShowSettings
};
