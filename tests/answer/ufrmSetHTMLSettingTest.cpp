// Tests of the display settings dialog: what it shows for a style sheet, what
// OK writes back, the defaults button, and the font list rules.
#include <gtest/gtest.h>

#include "answer/clsCSS.h"
#include "answer/ufrmSetHTMLSetting.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"

namespace {

// These are the installed fonts handed to FormCreate. Captions put the Chinese-named fonts first,
// so index 0 is Noto Sans CJK SC, shown under its Chinese name.
const TArrString Fonts = {"DejaVu Sans", "Noto Sans CJK SC", "Noto Serif CJK SC"};

class SetHTMLSettingTest : public ::testing::Test {
 protected:
  std::string Sheet(const std::string& Text) {
    SaveTextFile(Text, file);
    return file;
  }
  TFixtureDir dir;
  // Declared after dir, because members are built in declaration order and this initializer calls
  // dir.Path().
  std::string file = dir.Path() + "main.css";
};

}  // namespace

TEST_F(SetHTMLSettingTest, SheetWithoutTestBodyShowsTheFallbacksAndGetsNoRule) {
  // The sheet has no .TestBody rule, so the dialog shows fallbacks, and OK must not add such a
  // rule.
  Sheet("/*页面*/\nhtml, body { margin:0 }\n.TestPage{max-width:60em}");
  TfrmSetHTMLSetting form;
  form.FormCreate(Fonts, file);

  EXPECT_EQ(form.cbbFontsItemIndex, -1);  // 宋体 is not installed
  // These fallbacks differ from what the defaults button sets: background #F8FCFF and size 14px.
  EXPECT_EQ(form.shpBackColor, HtmlToColor("#FBFAFC"));
  EXPECT_EQ(form.shpFontColor, 0x000000u);
  EXPECT_EQ(form.edtFontSize, "16");
  EXPECT_EQ(form.edtLineHeight, "140");

  form.btnOKClick();
  EXPECT_EQ(form.ModalResult, mrOK);
  // OK only reformats the other rules. Each selector goes on its own line and each brace on its
  // own line. Each declaration is indented two spaces and ends in ';'. Lines end in CRLF, and
  // comments are kept.
  EXPECT_EQ(LoadTextFile(file),
            "/*页面*/\r\nhtml, body\r\n{\r\n  margin:0;\r\n}\r\n.TestPage\r\n{\r\n  max-width:60em;\r\n}\r\n");
}

TEST_F(SetHTMLSettingTest, OkReplacesTheWholeTestBodyRuleAndKeepsTheOthers) {
  // This .TestBody has mixed-case property names, two colours, a margin and a quoted family.
  Sheet(
      ".TestBody\n{\n  margin:4px;\n  FONT-SIZE:18px;\n  Font-Family:\"Noto Sans CJK SC\",sans-serif;\n"
      "  color:#112233;\n  color:#445566;\n  background-color:#fbfafc;\n  line-height:150%;\n}\n"
      ".TestToolBar a\n{\n  text-decoration:none;\n  margin-right:0.9em;\n}");
  TfrmSetHTMLSetting form;
  form.FormCreate(Fonts, file);

  // Upper-case names are read; the later colour wins; a quoted family is found
  // (first in the list, under its Chinese name).
  EXPECT_EQ(form.edtFontSize, "18");
  EXPECT_EQ(form.shpFontColor, HtmlToColor("#445566"));
  EXPECT_EQ(form.cbbFontsItemIndex, 0);
  EXPECT_EQ(form.cbbFontsCaptions, (TArrString{"思源黑体", "思源宋体", "DejaVu Sans"}));

  // Spaces around the size are trimmed and px is appended on OK.
  form.edtFontSize = " 22 ";
  // The colour is written back as upper-case #RRGGBB.
  form.shpBackColor = HtmlToColor("#fff3d6");
  form.btnOKClick();

  EXPECT_EQ(form.Setting.FontFamily, "Noto Sans CJK SC,serif");
  EXPECT_EQ(form.Setting.FontSize, "22px");
  EXPECT_EQ(form.Setting.BackgroundColor, "#FFF3D6");
  // The rewritten .TestBody gets a comment line before it and holds only the five settings,
  // lower-case, in a fixed order. The margin and the first colour are gone, and the generic family
  // becomes serif although the sheet said sans-serif.
  EXPECT_EQ(LoadTextFile(file),
            "/*考试界面*/\r\n.TestBody\r\n{\r\n"
            "  background-color:#FFF3D6;\r\n  color:#445566;\r\n  font-size:22px;\r\n"
            "  font-family:Noto Sans CJK SC,serif;\r\n  line-height:150%;\r\n}\r\n"
            ".TestToolBar a\r\n{\r\n  text-decoration:none;\r\n  margin-right:0.9em;\r\n}\r\n");

  // What was saved is what the next dialog (and the next start) reads.
  const TTestHtmlSetting again = ReadSettings(file);
  EXPECT_EQ(again.FontFamily, form.Setting.FontFamily);
  EXPECT_EQ(again.FontSize, "22px");
  EXPECT_EQ(again.BackgroundColor, "#FFF3D6");
  EXPECT_EQ(again.FontColor, "#445566");
  EXPECT_EQ(again.LineHeight, "150%");
}

TEST_F(SetHTMLSettingTest, AFamilyThatIsNotInstalledSurvivesOk) {
  Sheet(".TestBody{font-family:宋体,serif;font-size:14px}");
  TfrmSetHTMLSetting form;
  form.FormCreate(Fonts, file);
  // With no entry selected, the family string from the sheet is kept as it stands. Choosing an
  // entry replaces it with that entry's family followed by serif.
  ASSERT_EQ(form.cbbFontsItemIndex, -1);
  EXPECT_EQ(form.CollectSettings().FontFamily, "宋体,serif");

  form.cbbFontsItemIndex = 1;  // shown as 思源宋体
  EXPECT_EQ(form.CollectSettings().FontFamily, "Noto Serif CJK SC,serif");
}

TEST_F(SetHTMLSettingTest, DefaultsButtonShowsTheDefaultsAndSavesNothing) {
  const std::string text = ".TestBody{background-color:#000000;color:#FFFFFF;font-size:30px;line-height:200%}";
  Sheet(text);
  TfrmSetHTMLSetting form;
  form.FormCreate(Fonts, file);
  // The button resets every field, setting the family to 宋体,serif even though that font is not in
  // Fonts.
  form.btnSetDefaultClick();

  const TTestHtmlSetting s = form.CollectSettings();
  EXPECT_EQ(s.BackgroundColor, "#F8FCFF");
  EXPECT_EQ(s.FontColor, "#000000");
  EXPECT_EQ(s.FontSize, "14px");
  EXPECT_EQ(s.LineHeight, "140%");
  EXPECT_EQ(s.FontFamily, "宋体,serif");
  // The file reads back exactly as Sheet wrote it, so the button wrote nothing.
  EXPECT_EQ(LoadTextFile(file), text + "\r\n");
}

// ValidateSizes returns "" when both values pass. Values are trimmed first. The font size must be
// an integer from 8 to 72 and the line height from 50 to 400. Blank input asks for a value, and
// anything out of range or not a number gets the range message.
TEST(DisplaySizes, EmptyOrUnusableSizesAreRefusedWithAMessage) {
  const struct {
    const char* FontSize;
    const char* LineHeight;
    const char* Message;
  } cases[] = {
      {"14", "140", ""},
      {" 8 ", "50", ""},
      {"72", "400", ""},
      {"", "140", "请填写字体大小（8到72之间的整数）。"},
      {"  ", "140", "请填写字体大小（8到72之间的整数）。"},
      {"0", "140", "字体大小应为8到72之间的整数。"},
      {"73", "140", "字体大小应为8到72之间的整数。"},
      {"1x", "140", "字体大小应为8到72之间的整数。"},
      {"14", "", "请填写行间距（50到400之间的整数）。"},
      {"14", "0", "行间距应为50%到400%之间的整数。"},
      {"14", "49", "行间距应为50%到400%之间的整数。"},
      {"14", "99999", "行间距应为50%到400%之间的整数。"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValidateSizes(c.FontSize, c.LineHeight), c.Message) << c.FontSize << " / " << c.LineHeight;
}

TEST_F(SetHTMLSettingTest, OkRefusesAnEmptyFontSizeAndWritesNothing) {
  const std::string text = ".TestBody{font-size:14px;line-height:140%}";
  Sheet(text);
  TfrmSetHTMLSetting form;
  form.FormCreate(Fonts, file);
  form.edtFontSize = "";
  // btnOKClick checks the sizes before writing. On failure it throws EInfoAbort with the
  // ValidateSizes message and leaves ModalResult at mrNone.
  try {
    form.btnOKClick();
    FAIL() << "an empty font size was saved";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), "请填写字体大小（8到72之间的整数）。");
  }
  EXPECT_EQ(form.ModalResult, mrNone);
  EXPECT_EQ(LoadTextFile(file), text + "\r\n");  // as it was
}

TEST_F(SetHTMLSettingTest, TheLookIsKeptInTheSheetAndReadBack) {
  const std::string text = ".TestBody{font-size:14px;line-height:140%}";
  Sheet(text);
  TfrmSetHTMLSetting form;
  form.FormCreate(Fonts, file);
  // A sheet without a .ReadingLook rule gives the plain look, with both boxes clear.
  EXPECT_FALSE(form.chkDarkTheme);
  EXPECT_FALSE(form.chkLargeText);
  form.chkDarkTheme = true;
  form.btnOKClick();
  EXPECT_EQ(form.Look, (TReadingLook{true, false}));
  EXPECT_EQ(ReadLook(file), (TReadingLook{true, false}));
  // The look is saved as its own commented .ReadingLook rule holding two custom properties.
  EXPECT_NE(
      LoadTextFile(file).find("/*阅读外观*/\r\n.ReadingLook\r\n{\r\n  --theme:dark;\r\n  --text-size:normal;\r\n}"),
      std::string::npos);

  // The next dialog shows it; the defaults button puts back the plain look,
  // and OK then rewrites the rule rather than adding a second one.
  TfrmSetHTMLSetting next;
  next.FormCreate(Fonts, file);
  EXPECT_TRUE(next.chkDarkTheme);
  next.btnSetDefaultClick();
  EXPECT_FALSE(next.chkDarkTheme);
  next.chkLargeText = true;
  next.btnOKClick();
  EXPECT_EQ(ReadLook(file), (TReadingLook{false, true}));
  const std::string saved = LoadTextFile(file);
  // find equals rfind only when the selector occurs once, so OK replaced the rule instead of
  // appending a second one.
  EXPECT_EQ(saved.find(".ReadingLook"), saved.rfind(".ReadingLook"));

  // Values written by hand: case does not matter, anything else is plain.
  Sheet(".ReadingLook{--THEME:Dark;--text-size:huge}");
  // --THEME:Dark counts as dark. The unknown size huge falls back to normal.
  EXPECT_EQ(ReadLook(file), (TReadingLook{true, false}));
  // A missing sheet gives the plain look: the windows still open.
  EXPECT_EQ(ReadLook(dir.Path() + "none.css"), TReadingLook{});
}

TEST_F(SetHTMLSettingTest, ColourThatIsNotSixHexDigitsStopsTheDialog) {
  // red is a CSS colour name but not #RRGGBB, and FormCreate throws EConvertError instead of
  // showing a fallback.
  Sheet(".TestBody{color:red}");
  TfrmSetHTMLSetting form;
  EXPECT_THROW(form.FormCreate(Fonts, file), EConvertError);
}

TEST_F(SetHTMLSettingTest, MissingSheetStopsTheDialogAndSaveWritesNothing) {
  TfrmSetHTMLSetting form;
  // Unlike ReadLook, both the dialog and SaveSettings throw when the sheet is missing, and the
  // failed save creates no file.
  EXPECT_THROW(form.FormCreate(Fonts, file), std::runtime_error);
  EXPECT_THROW(SaveSettings(file, DefaultSettings()), std::runtime_error);
  EXPECT_FALSE(FileExists(file));
}

TEST(FontNames, ListIsSortedWithoutDuplicates) {
  // Blank names are dropped. Names that differ only in case become one entry, here DejaVu Sans.
  // The Chinese name sorts after the Latin ones.
  EXPECT_EQ(SortFontNames({"Noto Serif CJK SC", "dejavu sans", "  ", "DejaVu Sans", "思源宋体", "Noto Sans CJK SC",
                           "Noto Serif CJK SC"}),
            (TArrString{"DejaVu Sans", "Noto Sans CJK SC", "Noto Serif CJK SC", "思源宋体"}));
}

TEST(FontNames, ChineseFontsAreListedFirstUnderTheirChineseNames) {
  struct Case {
    const char* What;
    TArrString System;
    std::vector<TFontChoice> List;
  } cases[] = {
      {"Latin names only",
       {"DejaVu Sans", "simhei", "SimSun", "Microsoft YaHei"},
       {{"SimSun", "宋体"}, {"simhei", "黑体"}, {"Microsoft YaHei", "微软雅黑"}, {"DejaVu Sans", "DejaVu Sans"}}},
      {"a font listed under both names is one entry storing its family",
       {"宋体", "SimSun", "楷体", "KaiTi", "FangSong"},
       {{"SimSun", "宋体"}, {"KaiTi", "楷体"}, {"FangSong", "仿宋"}}},
      {"a Chinese name alone stores that name", {"黑体", "Arial"}, {{"黑体", "黑体"}, {"Arial", "Arial"}}},
      {"one typeface under two families is one entry, the table's first",
       {"Source Han Sans SC", "Noto Sans CJK SC", "Noto Serif CJK SC"},
       {{"Noto Sans CJK SC", "思源黑体"}, {"Noto Serif CJK SC", "思源宋体"}}},
      {"unknown families keep their names and order",
       {"Noto Sans CJK JP", "文泉驿点阵正黑", "DejaVu Serif"},
       {{"DejaVu Serif", "DejaVu Serif"},
        {"Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"文泉驿点阵正黑", "文泉驿点阵正黑"}}},
      {"nothing installed", {}, {}},
  };
  // Known Chinese fonts come first, in the table's order whatever the system order is, captioned
  // in Chinese and storing the family the system reports. Families the table lacks follow,
  // captioned by their own names, here in sorted order.
  for (const auto& c : cases) EXPECT_EQ(FontChoices(c.System), c.List) << c.What;
  // ChineseFontName matches case-insensitively and returns "" for a family the table lacks.
  EXPECT_EQ(ChineseFontName("microsoft yahei"), "微软雅黑");
  EXPECT_EQ(ChineseFontName("DejaVu Sans"), "");
}

TEST_F(SetHTMLSettingTest, ASheetNamingAFontInChineseSelectsItsEntry) {
  Sheet(".TestBody{font-family:宋体,serif}");
  TfrmSetHTMLSetting form;
  form.FormCreate({"DejaVu Sans", "SimSun"}, file);
  // Only SimSun is installed, yet the sheet's 宋体 selects its entry at index 0 because that entry
  // is captioned 宋体.
  ASSERT_EQ(form.cbbFontsItemIndex, 0);
  EXPECT_EQ(form.cbbFontsCaptions[0], "宋体");
  // What the page's style sheet is given is the family the list stores.
  EXPECT_EQ(form.CollectSettings().FontFamily, "SimSun,serif");
}

TEST(FontNames, FamiliesAsWrittenAndRead) {
  struct Case {
    std::string Name, Written;
  };
  const Case cases[] = {
      {"Noto Serif CJK SC", "Noto Serif CJK SC"},
      {"宋体", "宋体"},
      {"Liberation Sans-Narrow_2", "Liberation Sans-Narrow_2"},
      {"3270 Condensed", "\"3270 Condensed\""},  // a word may not start with a digit
      {"Font (Old)", "\"Font (Old)\""},
      {"Say \"Hi\"", "\"Say \\\"Hi\\\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // CssFontFamilyName leaves a name bare when every word can stand as a CSS identifier.
    // Otherwise it wraps the name in double quotes and escapes inner quotes with a backslash.
    const std::string written = CssFontFamilyName(c.Name);
    EXPECT_EQ(written, c.Written);
    // A name holding a quote is not checked through FirstFontFamily here.
    if (c.Name.find('"') == std::string::npos) {
      EXPECT_EQ(FirstFontFamily(written + ",serif"), c.Name);
    }
  }
  // FirstFontFamily trims spaces and also strips single quotes, and it returns "" for an empty
  // list.
  EXPECT_EQ(FirstFontFamily(" '宋体' , serif"), "宋体");
  EXPECT_EQ(FirstFontFamily(""), "");
}
