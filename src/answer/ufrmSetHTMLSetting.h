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
#include <vector>

#include "shell/dtTest.h"
#include "shell/prg.h"
#include "shell/ufrmBaseModalForm.h"

/// The installation file of the preview, in the page folder Menu/.
inline constexpr const char* PreviewPageName = "Test_UserSetting.html";
/// The rule of the question pages and the comment written before it.
inline constexpr const char* TestBodySelector = ".TestBody";
inline constexpr const char* TestBodyComment = "考试界面";

/// The look of every window and page, chosen in the dialog beside the page
/// settings: a dark reading theme and larger text. It lives in the style
/// sheet too (the rule .ReadingLook, whose custom properties style nothing),
/// so it is kept where the learner's other display choices are kept.
struct TReadingLook {
  bool Dark = false;
  bool LargeText = false;
  bool operator==(const TReadingLook&) const = default;
};
inline constexpr const char* LookSelector = ".ReadingLook";
inline constexpr const char* LookComment = "阅读外观";

/// The look kept in CssFileName: "--theme:dark" and "--text-size:large" in
/// its .ReadingLook rule (names and values compared without regard to case).
/// A sheet or rule that is missing, or any other value, gives the plain look:
/// the windows must open whatever became of the file.
TReadingLook ReadLook(const std::string& CssFileName);
/// Writes Look as the .ReadingLook rule of CssFileName (comment "阅读外观"),
/// replacing it or, when the sheet has none, appending it (for the plain look
/// a sheet without the rule is left alone). Throws as TCssFile.
void SaveLook(const std::string& CssFileName, const TReadingLook& Look);

/// The check of the two size fields before OK saves: "" when both are usable,
/// else the message the learner sees. A font size must be a whole number of
/// pixels from MinFontSize to MaxFontSize, a line height a whole percentage
/// from MinLineHeight to MaxLineHeight (0 would draw every line on the last).
std::string ValidateSizes(const std::string& FontSize, const std::string& LineHeight);
inline constexpr int MinFontSize = 8;
inline constexpr int MaxFontSize = 72;
inline constexpr int MinLineHeight = 50;
inline constexpr int MaxLineHeight = 400;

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
/// A font family and the Chinese name under which the font list shows it.
struct TChineseFontName {
  const char* Family;   // as a style sheet names it ("SimSun")
  const char* Chinese;  // as the learner knows it ("宋体")
};
/// The Chinese fonts the list names in Chinese, the most used first; a
/// typeface known under several families (思源黑体: Noto Sans CJK SC, Source
/// Han Sans SC) has a row for each.
extern const TChineseFontName ChineseFontNames[];
extern const size_t ChineseFontNameCount;
/// The Chinese name of Family (letter case ignored), "" when the table has none.
std::string ChineseFontName(const std::string& Family);

/// One entry of the font list: what it shows and what it stores.
struct TFontChoice {
  std::string Family;   // the family the page's style sheet names
  std::string Caption;  // what the list shows: the Chinese name where known
  bool operator==(const TFontChoice&) const = default;
};
/// The font list from the system's family names (any order, repeats and
/// blanks allowed): the families of ChineseFontNames first, in its order and
/// under their Chinese names, then the others as SortFontNames orders them.
/// One entry per name shown: a system that lists a font under its Chinese
/// name too ("宋体" beside "SimSun") gives one entry storing the table's
/// family, and of two families with one Chinese name the table's first.
/// A Chinese name the system lists without the table's family stores that
/// name, which is then the one the system knows.
std::vector<TFontChoice> FontChoices(const TArrString& Names);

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

  /// Fills cbbFonts with FontChoices(FontNames) (the system's families),
  /// then ReadSettings(CssFileName) and ShowSettings, and the look of
  /// ReadLook into its two check boxes. Throws when the style
  /// sheet is missing or holds a colour that is not six hex digits; the
  /// dialog then does not open.
  void FormCreate(const TArrString& FontNames, const std::string& CssFileName);

  /// Values into the controls: the font whose family or Chinese name is
  /// FirstFontFamily of FontFamily (case ignored; none selected when it is
  /// not in the list),
  /// the colours (black / white when empty), the sizes without their units.
  void ShowSettings(const TTestHtmlSetting& Setting);
  /// Controls into a setting. With no font selected the family shown last by
  /// ShowSettings is kept, so a family that is not installed survives OK.
  TTestHtmlSetting CollectSettings() const;

  /// "恢复为默认值": ShowSettings(DefaultSettings()) and the plain look;
  /// nothing is saved.
  void btnSetDefaultClick() {
    ShowSettings(DefaultSettings());
    chkDarkTheme = chkLargeText = false;
  }
  /// ValidateSizes first: a refusal aborts with its message (EInfoAbort) and
  /// the dialog stays open with nothing written. Otherwise CollectSettings
  /// into Setting, SaveSettings, the look into Look and SaveLook, close with OK.
  void btnOKClick() override;

  // Controls.
  TArrString cbbFonts;          // the families the entries store
  TArrString cbbFontsCaptions;  // what the entries show, in the same order
  int cbbFontsItemIndex = -1;   // -1: no entry selected
  std::string edtFontSize = "12";
  std::string edtLineHeight = "100";
  TColor shpFontColor = 0x000000;
  TColor shpBackColor = 0xFFFFFF;
  bool chkDarkTheme = false;  // FormCreate: from ReadLook
  bool chkLargeText = false;

  std::string CssFileName;   // the style sheet OK writes
  TTestHtmlSetting Setting;  // what OK collected and saved
  TReadingLook Look;         // the look OK saved

 private:
  std::string shownFamily_;  // FontFamily of the last ShowSettings
};
