// ufrmSetHTMLSetting: the display settings dialog and the reading and saving
// of the .TestBody rule.
#include "answer/ufrmSetHTMLSetting.h"

#include <algorithm>
#include <cassert>

#include "answer/clsCSS.h"
#include "shell/clsGlobe.h"

// Read by ReadSettings as the starting values, so a sheet whose .TestBody lacks, say, font-size
// shows 16px, while 恢复为默认值 (DefaultSettings) puts 14px and a different background.
TTestHtmlSetting SheetFallbackSettings() {
  TTestHtmlSetting s;
  s.BackgroundColor = "#FBFAFC";
  s.FontColor = "#000000";
  s.FontSize = "16px";
  s.FontFamily = "宋体,serif";
  s.LineHeight = "140%";
  return s;
}

TTestHtmlSetting DefaultSettings() {
  TTestHtmlSetting s;
  s.FontFamily = "宋体,serif";
  s.FontColor = "#000000";
  s.BackgroundColor = "#F8FCFF";
  s.FontSize = "14px";
  s.LineHeight = "140%";
  return s;
}

std::string MainCssFileName() {
  // Globe must be set before this is called; the path is built from its MenuPath.
  assert(Globe && "ufrmSetHTMLSetting: the style sheet is found through Globe");
  return Globe->MenuPath + "css/main.css";
}

// Starts from SheetFallbackSettings and overwrites one field per matching property, so a later
// property of the same name wins. For example, "Color:#333; color:#111" gives FontColor "#111".
// Only names are lower-cased; values are kept as written, and unknown properties are ignored.
TTestHtmlSetting ReadSettings(const std::string& CssFileName) {
  TTestHtmlSetting setting = SheetFallbackSettings();
  TCssFile css(CssFileName);
  TRuleRec rule;
  css.GetRule(TestBodySelector, rule);
  for (const TStyleRec& style : rule.Styles) {
    const std::string name = LowerCase(style.Name);
    if (name == "background-color") setting.BackgroundColor = style.Value;
    else if (name == "color")
      setting.FontColor = style.Value;
    else if (name == "font-size")
      setting.FontSize = style.Value;
    else if (name == "font-family")
      setting.FontFamily = style.Value;
    else if (name == "line-height")
      setting.LineHeight = style.Value;
  }
  return setting;
}

// The rule is built fresh, so any other property the old .TestBody held is dropped. SetRule's
// result is not checked, so a sheet without the rule is written back without gaining one.
void SaveSettings(const std::string& CssFileName, const TTestHtmlSetting& Setting) {
  TCssFile css(CssFileName);
  TRuleRec rule;
  rule.Selector = TestBodySelector;
  rule.Comment = TestBodyComment;
  SetStyleValue("background-color", Setting.BackgroundColor, rule.Styles);
  SetStyleValue("color", Setting.FontColor, rule.Styles);
  SetStyleValue("font-size", Setting.FontSize, rule.Styles);
  SetStyleValue("font-family", Setting.FontFamily, rule.Styles);
  SetStyleValue("line-height", Setting.LineHeight, rule.Styles);
  css.SetRule(rule);
  css.Save();
}

// Opening and reading are both inside the try, so a missing file or rule, or any std::exception,
// yields the plain look rather than stopping a window from opening.
TReadingLook ReadLook(const std::string& CssFileName) {
  TReadingLook look;
  TRuleRec rule;
  try {
    TCssFile css(CssFileName);
    css.GetRule(LookSelector, rule);
  } catch (const std::exception&) {
    return look;
  }
  for (const TStyleRec& style : rule.Styles) {
    const std::string name = LowerCase(style.Name);
    // Values are lower-cased too, so "DARK" counts as dark; any other value, or a later property
    // of the same name, decides the flag.
    const std::string value = LowerCase(style.Value);
    if (name == "--theme") look.Dark = value == "dark";
    else if (name == "--text-size")
      look.LargeText = value == "large";
  }
  return look;
}

void SaveLook(const std::string& CssFileName, const TReadingLook& Look) {
  TCssFile css(CssFileName);
  TRuleRec rule;
  rule.Selector = LookSelector;
  rule.Comment = LookComment;
  SetStyleValue("--theme", Look.Dark ? "dark" : "light", rule.Styles);
  SetStyleValue("--text-size", Look.LargeText ? "large" : "normal", rule.Styles);
  // SetRule tells whether a .ReadingLook rule was there to replace; when it was not, the rule is
  // appended before saving.
  if (!css.SetRule(rule)) {
    // A learner who never chose a look keeps the sheet as it was.
    if (Look == TReadingLook{}) return;
    css.Rules.push_back(rule);
  }
  css.Save();
}

namespace {

// A whole number of at most four digits within [Min, Max] (leading blanks
// and zeros allowed, as the field shows what was typed).
bool SizeInRange(const std::string& Text, int Min, int Max) {
  // At most four digits keeps n well inside int. Signs, points and inner blanks are refused. For
  // example, " 0016 " trims to "0016", gives 16, and passes for 8..72, while "12.5" and "-5" fail.
  const std::string t = Trim(Text);
  if (t.empty() || t.size() > 4) return false;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= Min && n <= Max;
}

}  // namespace

// Font size is checked before line height, and only the first problem is returned. A blank field
// gets its own wording, distinct from a bad value; "%%" prints a literal percent sign.
std::string ValidateSizes(const std::string& FontSize, const std::string& LineHeight) {
  if (Trim(FontSize).empty()) return Format("请填写字体大小（%d到%d之间的整数）。", MinFontSize, MaxFontSize);
  if (!SizeInRange(FontSize, MinFontSize, MaxFontSize))
    return Format("字体大小应为%d到%d之间的整数。", MinFontSize, MaxFontSize);
  if (Trim(LineHeight).empty()) return Format("请填写行间距（%d到%d之间的整数）。", MinLineHeight, MaxLineHeight);
  if (!SizeInRange(LineHeight, MinLineHeight, MaxLineHeight))
    return Format("行间距应为%d%%到%d%%之间的整数。", MinLineHeight, MaxLineHeight);
  return "";
}

// Ties under CompareText are broken by byte order, so the result does not depend on input order.
// After the sort, names equal apart from case sit next to each other, and unique keeps the first
// of each run. For example, "simsun" and "SimSun" leave "SimSun".
TArrString SortFontNames(const TArrString& Names) {
  TArrString list;
  for (const std::string& raw : Names) {
    const std::string name = Trim(raw);
    if (name.empty()) continue;
    list.push_back(name);
  }
  std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    const int c = CompareText(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  list.erase(
      std::unique(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return SameText(a, b); }),
      list.end());
  return list;
}

const TChineseFontName ChineseFontNames[] = {
    {"SimSun", "宋体"},
    {"SimHei", "黑体"},
    {"Microsoft YaHei", "微软雅黑"},
    {"KaiTi", "楷体"},
    {"FangSong", "仿宋"},
    {"NSimSun", "新宋体"},
    {"DengXian", "等线"},
    {"LiSu", "隶书"},
    {"YouYuan", "幼圆"},
    {"KaiTi_GB2312", "楷体_GB2312"},
    {"FangSong_GB2312", "仿宋_GB2312"},
    {"STSong", "华文宋体"},
    {"STHeiti", "华文黑体"},
    {"STKaiti", "华文楷体"},
    {"STFangsong", "华文仿宋"},
    {"STXihei", "华文细黑"},
    {"STZhongsong", "华文中宋"},
    {"Noto Sans CJK SC", "思源黑体"},
    {"Noto Serif CJK SC", "思源宋体"},
    {"Source Han Sans SC", "思源黑体"},
    {"Source Han Serif SC", "思源宋体"},
    {"Source Han Sans CN", "思源黑体"},
    {"Source Han Serif CN", "思源宋体"},
    {"WenQuanYi Zen Hei", "文泉驿正黑"},
    {"WenQuanYi Micro Hei", "文泉驿微米黑"},
    {"AR PL UMing CN", "文鼎PL细上海宋"},
    {"AR PL UKai CN", "文鼎PL中楷"},
    {"PingFang SC", "苹方"},
    {"Hiragino Sans GB", "冬青黑体"},
    {"Microsoft JhengHei", "微软正黑体"},
    {"PMingLiU", "新细明体"},
    {"MingLiU", "细明体"},
};
// sizeof works only here, where the array's bound is known; the header's extern declaration has
// none.
const size_t ChineseFontNameCount = sizeof ChineseFontNames / sizeof ChineseFontNames[0];

// Trims Family and scans the table in order; the first row whose family matches without regard to
// case gives the name.
std::string ChineseFontName(const std::string& Family) {
  const std::string name = Trim(Family);
  for (const TChineseFontName& f : ChineseFontNames)
    if (SameText(name, f.Family)) return f.Chinese;
  return "";
}

// Works on the sorted, de-duplicated list so every lookup below sees one spelling per family.
std::vector<TFontChoice> FontChoices(const TArrString& Names) {
  const TArrString sorted = SortFontNames(Names);
  std::vector<TFontChoice> list;
  // The table's rows in its order: by family first, else by the Chinese
  // name the system gave.
  for (const TChineseFontName& f : ChineseFontNames) {
    bool shown = false;
    // Rows are skipped by caption, so the second 思源黑体 row adds nothing once the first has matched.
    for (const TFontChoice& c : list) shown = shown || c.Caption == f.Chinese;
    if (shown) continue;
    int byFamily = -1, byName = -1;
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (SameText(sorted[i], f.Family) && byFamily < 0) byFamily = static_cast<int>(i);
      if (SameText(sorted[i], f.Chinese) && byName < 0) byName = static_cast<int>(i);
    }
    if (byFamily < 0 && byName < 0) continue;
    // The system's spelling is stored, preferring the Latin family. For example, a system listing
    // both "simsun" and "宋体" gets one entry storing "simsun" under "宋体".
    list.push_back({byFamily >= 0 ? sorted[byFamily] : sorted[byName], f.Chinese});
  }
  // Every name the table knows is shown above, by its own entry or by its
  // typeface's.
  for (const std::string& name : sorted) {
    bool known = false;
    for (const TChineseFontName& f : ChineseFontNames)
      known = known || SameText(name, f.Family) || SameText(name, f.Chinese);
    if (!known) list.push_back({name, name});
  }
  return list;
}

std::string FirstFontFamily(const std::string& FontFamily) {
  // With no comma, find gives npos and substr takes the whole value. Only a matching pair of
  // quotes is stripped: "'Microsoft YaHei', serif" gives "Microsoft YaHei". Escapes inside are
  // left as they are.
  std::string first = Trim(FontFamily.substr(0, FontFamily.find(',')));
  if (first.size() >= 2 && (first.front() == '"' || first.front() == '\'') && first.back() == first.front())
    first = first.substr(1, first.size() - 2);
  return first;
}

std::string CssFontFamilyName(const std::string& Name) {
  // wordStart tracks the start of each word. An empty name, a leading, double or trailing blank, a
  // digit starting a word, or any other ASCII sign forces quotes. Bytes of 0x80 and up count as
  // letters, so UTF-8 "宋体" stays bare and "Font 2" becomes "\"Font 2\"".
  bool plain = !Name.empty();
  bool wordStart = true;
  for (unsigned char c : Name) {
    if (c == ' ') {
      if (wordStart) plain = false;  // two blanks, or one in front
      wordStart = true;
      continue;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
    const bool digit = c >= '0' && c <= '9';
    if (!(letter || digit || c == '-') || (wordStart && digit)) plain = false;
    wordStart = false;
  }
  if (wordStart) plain = false;  // a blank at the end
  if (plain) return Name;
  std::string quoted = "\"";
  for (char c : Name) {
    // A quote or backslash inside the name is escaped with a backslash.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// --- TfrmSetHTMLSetting -------------------------------------------------------

TfrmSetHTMLSetting::TfrmSetHTMLSetting() {
  Caption = "考试界面设置";
  ClientWidth = 814;
  ClientHeight = 451;
}

void TfrmSetHTMLSetting::FormCreate(const TArrString& FontNames, const std::string& ACssFileName) {
  // The list must be filled before ShowSettings, which looks the family up in it. ReadSettings
  // throws on a missing sheet, while ReadLook never does.
  cbbFonts.clear();
  cbbFontsCaptions.clear();
  for (const TFontChoice& c : FontChoices(FontNames)) {
    cbbFonts.push_back(c.Family);
    cbbFontsCaptions.push_back(c.Caption);
  }
  CssFileName = ACssFileName;
  ShowSettings(ReadSettings(CssFileName));
  const TReadingLook look = ReadLook(CssFileName);
  chkDarkTheme = look.Dark;
  chkLargeText = look.LargeText;
}

void TfrmSetHTMLSetting::ShowSettings(const TTestHtmlSetting& S) {
  // Kept so CollectSettings can write this family back when nothing in the list matched it.
  shownFamily_ = S.FontFamily;
  const std::string family = FirstFontFamily(S.FontFamily);
  cbbFontsItemIndex = -1;
  for (size_t i = 0; i < cbbFonts.size(); ++i) {
    // A sheet may name the family in Chinese ("宋体") where the list stores its Latin name.
    const bool named = i < cbbFontsCaptions.size() && SameText(cbbFontsCaptions[i], family);
    if (SameText(cbbFonts[i], family) || named) {
      cbbFontsItemIndex = static_cast<int>(i);
      break;
    }
  }
  shpFontColor = S.FontColor.empty() ? 0x000000 : HtmlToColor(S.FontColor);
  shpBackColor = S.BackgroundColor.empty() ? 0xFFFFFF : HtmlToColor(S.BackgroundColor);
  // Drops the last two characters of the font size and the last one of the line height, as units:
  // "16px" gives "16" and "140%" gives "140".
  edtFontSize = S.FontSize.size() >= 2 ? S.FontSize.substr(0, S.FontSize.size() - 2) : std::string();
  edtLineHeight = S.LineHeight.empty() ? std::string() : S.LineHeight.substr(0, S.LineHeight.size() - 1);
}

TTestHtmlSetting TfrmSetHTMLSetting::CollectSettings() const {
  TTestHtmlSetting s;
  // The selected family is quoted as CSS needs and gets ",serif" as a fallback, so "Microsoft
  // YaHei" becomes "Microsoft YaHei,serif".
  if (cbbFontsItemIndex >= 0 && cbbFontsItemIndex < static_cast<int>(cbbFonts.size()))
    s.FontFamily = CssFontFamilyName(cbbFonts[cbbFontsItemIndex]) + ",serif";
  else
    s.FontFamily = shownFamily_;
  s.FontColor = "#" + ColorToHtml(shpFontColor);
  s.BackgroundColor = "#" + ColorToHtml(shpBackColor);
  s.FontSize = Trim(edtFontSize) + "px";
  s.LineHeight = Trim(edtLineHeight) + "%";
  return s;
}

void TfrmSetHTMLSetting::btnOKClick() {
  const std::string refusal = ValidateSizes(edtFontSize, edtLineHeight);
  // The abort leaves the method, so nothing below runs and the sheet stays untouched.
  if (!refusal.empty()) ShowInfoAndAbort(refusal);
  Setting = CollectSettings();
  // Each save reopens the file, so SaveLook reads the sheet SaveSettings has just written and both
  // changes are kept.
  SaveSettings(CssFileName, Setting);
  Look = {chkDarkTheme, chkLargeText};
  SaveLook(CssFileName, Look);
  ModalResult = mrOK;
}
