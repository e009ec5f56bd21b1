// Tests of the operations of the display settings, filter and error entry
// dialogs: what their views receive, what is refused, and the filter's JSON
// form the test window sends back.
#include <gtest/gtest.h>

#include "answer/ufrmSetHTMLSetting.h"
#include "browser/apiFilterTest.h"
#include "browser/apiGetTestError.h"
#include "browser/apiSetHTMLSetting.h"
#include "shell/prg.h"
#include "support/TempBank.h"

using json = nlohmann::json;

namespace {

// Fixture that registers the operations of the three dialogs into one registry; each test gets its
// own temporary bank, registry and form store, so a window opened by one test can never be found
// by another.
class DialogOperations : public ::testing::Test {
 protected:
  DialogOperations() {
    RegisterSetHTMLSettingOperations(reg);
    RegisterFilterTestOperations(reg);
    RegisterGetTestErrorOperations(reg);
  }
  // Unlike the helpers of the other test files, Run adds no window id; each call passes "window"
  // itself, which also lets a test call an opening operation before any window exists.
  TApiReply Run(const std::string& Op, const json& Args = json::object()) {
    return RunApiOperation(reg, forms, Op, Args.dump());
  }
  // Opens a dialog; the id of its window and the arguments of its view.
  std::pair<std::string, json> Open(const std::string& Op, const json& Args = json::object()) {
    TApiReply r = Run(Op, Args);
    EXPECT_EQ(r.Status, 200) << r.Body.dump();
    // The first action of an opening reply must be the "open" action; at(0) throws when the list
    // is empty, so a reply without actions fails the test instead of reading past the end.
    const json& open = r.Body["actions"].at(0);
    EXPECT_EQ(open["kind"], "open");
    return {r.Body["result"]["window"].get<std::string>(), open["args"]};
  }

  TTempBank bank;
  TApiRegistry reg;
  TFormStore forms;
};

}  // namespace

TEST_F(DialogOperations, SettingsAreSavedFromTheControlsTheViewSends) {
  // The dialog opens with no font selected (index -1), its family read from the style sheet, and
  // the view is pointed at the page it previews.
  auto [window, args] = Open("setHTMLSetting.open");
  EXPECT_EQ(args["preview"], "/menu/Test_UserSetting.html");
  EXPECT_EQ(args["controls"]["cbbFonts"], -1);
  EXPECT_EQ(args["controls"]["fontFamily"], "宋体");
  const json fonts = args["fonts"];
  ASSERT_FALSE(fonts.empty());

  json controls = {{"cbbFonts", 0},
                   {"edtFontSize", "18"},
                   {"edtLineHeight", "150"},
                   {"shpFontColor", "#1a2b3c"},
                   {"shpBackColor", "#FFFFFF"}};
  // The list shows a Chinese font by its Chinese name and stores its family.
  const std::string shown = fonts[0].get<std::string>();

  // Refused values leave the sheet alone.
  for (auto [key, bad] : std::vector<std::pair<std::string, json>>{{"shpFontColor", "red"},
                                                                   {"shpBackColor", "#12345"},
                                                                   {"cbbFonts", static_cast<int>(fonts.size())},
                                                                   {"cbbFonts", -2},
                                                                   {"edtFontSize", 18}}) {
    // Each bad value replaces one field of an otherwise valid set, so a 400 can only come from
    // that field: a colour name, a five-digit hex colour, an index equal to the font count (one
    // past the last), an index below -1, and a font size sent as a number instead of text.
    json c = controls;
    c[key] = bad;
    EXPECT_EQ(Run("setHTMLSetting.ok", {{"window", window}, {"controls", c}}).Status, 400) << key;
  }
  // None of the refused saves changed the sheet; its font size is still the 16px it started with.
  EXPECT_EQ(ReadSettings(bank.MenuPath() + "css/main.css").FontSize, "16px");

  // Preview returns the setting with the colour in upper case ("#1a2b3c" becomes "#1A2B3C") but
  // writes nothing, as the unchanged 16px shows.
  TApiReply preview = Run("setHTMLSetting.preview", {{"window", window}, {"controls", controls}});
  EXPECT_EQ(preview.Body["result"]["setting"]["FontColor"], "#1A2B3C");
  EXPECT_EQ(ReadSettings(bank.MenuPath() + "css/main.css").FontSize, "16px");

  TApiReply ok = Run("setHTMLSetting.ok", {{"window", window}, {"controls", controls}});
  ASSERT_EQ(ok.Status, 200) << ok.Body.dump();
  EXPECT_EQ(ok.Body["result"]["ModalResult"], 1);
  const TTestHtmlSetting saved = ReadSettings(bank.MenuPath() + "css/main.css");
  // The view sends bare numbers as text and the sheet receives them with units: "18" is stored as
  // "18px", "150" as "150%".
  EXPECT_EQ(saved.FontSize, "18px");
  EXPECT_EQ(saved.LineHeight, "150%");
  EXPECT_EQ(saved.FontColor, "#1A2B3C");
  // The saved family may list several names, so only the first is compared; when that family has a
  // Chinese name it must equal the entry shown at index 0, otherwise the family itself must.
  const std::string family = FirstFontFamily(saved.FontFamily);
  EXPECT_EQ(ChineseFontName(family).empty() ? family : ChineseFontName(family), shown);
}

TEST_F(DialogOperations, MissingStyleSheetKeepsTheSettingsDialogShut) {
  // Without the sheet the open fails with 500 and the missing path, and no window is left in the
  // store.
  std::remove((bank.MenuPath() + "css/main.css").c_str());
  TApiReply r = Run("setHTMLSetting.open");
  EXPECT_EQ(r.Status, 500);
  EXPECT_EQ(r.Body["error"], "错误：文件：" + bank.MenuPath() + "css/main.css不存在！");
  EXPECT_EQ(forms.Count(), 0u);
}

TEST_F(DialogOperations, FilterOfTheDialogAndBackFromItsJson) {
  bank.AddStyle(1, "单选题", "ATEST");
  bank.AddStyle(2, "多选题", "XTEST");
  bank.AddStyle(3, "判断题", "PDTEST");
  auto [window, args] = Open("filterTest.open");
  // Five range choices, and one row for each style added above, in that order.
  EXPECT_EQ(args["rgTestRange"]["items"].size(), 5u);
  ASSERT_EQ(args["lvStyleRange"]["rows"].size(), 3u);

  // Two checkbox values for three rows is a bad request, not an empty choice.
  EXPECT_EQ(Run("filterTest.ok", {{"window", window}, {"rgTestRange", 2}, {"lvStyleRange", {true, false}}}).Status,
            400);
  // The right length with nothing ticked is answered with an info message, not an error status.
  TApiReply none =
      Run("filterTest.ok", {{"window", window}, {"rgTestRange", 2}, {"lvStyleRange", {false, false, false}}});
  EXPECT_EQ(none.Body["info"], "请选择题型");

  // Range index 2 maps to trWrong and only the second row (StyleID 2) is ticked, so the filter
  // sets both the range and the style option.
  TApiReply ok = Run("filterTest.ok", {{"window", window}, {"rgTestRange", 2}, {"lvStyleRange", {false, true, false}}});
  ASSERT_EQ(ok.Status, 200) << ok.Body.dump();
  const TTestFilter filter = TestFilterFromJson(ok.Body["result"]["filter"]);
  EXPECT_EQ(filter.TestRang, trWrong);
  EXPECT_EQ(filter.Options, toTestRang | toStyle);
  ASSERT_EQ(filter.Styles.size(), 1u);
  EXPECT_EQ(filter.Styles[0].StyleID, 2);
  EXPECT_EQ(filter.Styles[0].Style, "多选题");

  // Each string breaks one rule of the filter's JSON: TestRang 5, Options 2, a StyleID given as
  // text, no Styles list, and an array where an object is needed.
  for (const char* bad :
       {R"({"Styles":[],"TestRang":5,"Options":0})", R"({"Styles":[],"TestRang":0,"Options":2})",
        R"({"Styles":[{"StyleID":"1"}],"TestRang":0,"Options":0})", R"({"TestRang":0,"Options":0})", R"([])"}) {
    EXPECT_THROW(TestFilterFromJson(json::parse(bad)), EApiBadRequest) << bad;
  }
}

TEST_F(DialogOperations, ErrorEntryClosesBeforeItSaysTheReportIsSaved) {
  // The given answer comes back in mmoAnswer with a CRLF appended; nothing is stored yet as the
  // right answer of test 9.
  auto [window, args] = Open("getTestError.report", {{"AllTestID", 9}, {"Answer", "B"}});
  EXPECT_EQ(args["mmoAnswer"], "B\r\n");
  EXPECT_EQ(args["mmoRightAnswer"], "");

  // With both fields empty the learner is told what to fill in and no row reaches ReportError.
  TApiReply empty = Run("getTestError.ok", {{"window", window}, {"mmoRightAnswer", ""}, {"mmoOtherError", ""}});
  EXPECT_EQ(empty.Body["info"], "请填写\"正确答案\"或\"其它错误\"");
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReportError]"), "0");

  // On success the reply has no messages; the confirmation is the second action, after closeform,
  // so the view closes the dialog before it shows the notice, and the store then holds no window.
  TApiReply ok = Run("getTestError.ok", {{"window", window}, {"mmoRightAnswer", "C"}, {"mmoOtherError", ""}});
  ASSERT_EQ(ok.Status, 200) << ok.Body.dump();
  EXPECT_TRUE(ok.Body["messages"].empty());
  ASSERT_EQ(ok.Body["actions"].size(), 2u);
  EXPECT_EQ(ok.Body["actions"][0]["kind"], "closeform");
  EXPECT_EQ(ok.Body["actions"][1]["message"], "数据保存成功。");
  EXPECT_EQ(ok.Body["actions"][1]["caption"], "提示");
  EXPECT_EQ(forms.Count(), 0u);

  // Reopening the report for the same test shows the stored right answer "C", again with CRLF
  // appended.
  auto [again, args2] = Open("getTestError.report", {{"AllTestID", 9}, {"Answer", "B"}});
  EXPECT_EQ(args2["mmoRightAnswer"], "C\r\n");
}
