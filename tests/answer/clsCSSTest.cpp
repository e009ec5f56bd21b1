// Tests of the style sheet class: parsing, the normalised layout it writes,
// rule lookup and replacement, and a save that fails without harming the file.
#include <gtest/gtest.h>

#include <stdexcept>

#include "answer/clsCSS.h"
#include "platform/clsPlatformFile.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"

// Each rule is written as its selector, a brace line, one line per declaration indented two spaces
// and ended with ";", and a closing brace. Rules are joined by CR LF with no line end after the
// last brace, and a rule without declarations gets one empty line between its braces.
TEST(CssText, TwoLineSheetIsWrittenBackAsNineLines) {
  // LoadTextFile ends every line with CR LF.
  const TRuleCollection rules = ParseRules(".a{color:red}\r\n/*x*/.b{ }\r\n");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[1].Comment, "x");
  EXPECT_EQ(RulesToText(rules),
            ".a\r\n{\r\n  color:red;\r\n}\r\n"
            "/*x*/\r\n.b\r\n{\r\n\r\n}");
}

// The trailing comment has no rule after it, so it is not kept, and the one-line rule after the
// first one has no comment of its own.
TEST(CssText, CommentsBelongToTheRuleAfterThemAndStrayTextIsDropped) {
  const std::string sheet =
      "/*考试界面*/\r\n.TestBody\r\n{\r\n  color:#000000;\r\n  line-height:140%;\r\n}\r\n"
      "html, body { margin:0; padding:0 }\r\n"
      "/* trailing note */\r\n";
  const TRuleCollection rules = ParseRules(sheet);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].Comment, "考试界面");
  EXPECT_EQ(rules[0].Selector, ".TestBody");
  ASSERT_EQ(rules[0].Styles.size(), 2u);
  EXPECT_EQ(rules[0].Styles[1].Name, "line-height");
  EXPECT_EQ(rules[0].Styles[1].Value, "140%");
  EXPECT_EQ(rules[1].Comment, "");
  EXPECT_EQ(rules[1].Selector, "html, body");
  // The one-line rule is spread over several lines when written back, and its last declaration
  // gains the ";" it lacked.
  EXPECT_EQ(RulesToText(rules),
            "/*考试界面*/\r\n.TestBody\r\n{\r\n  color:#000000;\r\n  line-height:140%;\r\n}\r\n"
            "html, body\r\n{\r\n  margin:0;\r\n  padding:0;\r\n}");
}

TEST(CssText, Declarations) {
  struct Case {
    const char* What;
    std::string Text;
    std::vector<std::pair<std::string, std::string>> Styles;
  };
  // Names keep their letter case and lose the blanks and CR LF around them. A piece without a
  // colon is skipped, and a value stops at its own next colon, so a URL keeps only "url(http".
  const Case cases[] = {
      {"names and values are cleaned",
       " COLOR : #FF0000 ;\r\n  font-size:\r\n12px",
       {{"COLOR", "#FF0000"}, {"font-size", "12px"}}},
      {"a piece without a colon is skipped", "bold; color:red", {{"color", "red"}}},
      {"a value with a colon keeps its part before it", "background:url(http://x/y.png)", {{"background", "url(http"}}},
      {"Chinese family names pass", "font-family:宋体,serif", {{"font-family", "宋体,serif"}}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TStyleCollection styles = ParseStyles(c.Text);
    ASSERT_EQ(styles.size(), c.Styles.size());
    for (size_t i = 0; i < styles.size(); ++i) {
      EXPECT_EQ(styles[i].Name, c.Styles[i].first);
      EXPECT_EQ(styles[i].Value, c.Styles[i].second);
    }
  }
}

// The name is matched without regard to case, so "color" replaces the value of "COLOR" and leaves
// the later "color" at "blue". A name that is not found is appended at the end, which makes four
// entries.
TEST(CssText, SetStyleValueReplacesTheFirstOfThatNameOrAppends) {
  TStyleCollection styles = {{"COLOR", "red"}, {"margin", "0"}, {"color", "blue"}};
  SetStyleValue("color", "#000000", styles);
  SetStyleValue("line-height", "140%", styles);
  ASSERT_EQ(styles.size(), 4u);
  EXPECT_EQ(styles[0].Value, "#000000");
  EXPECT_EQ(styles[2].Value, "blue");
  EXPECT_EQ(styles[3].Name, "line-height");
}

class CssFileTest : public ::testing::Test {
 protected:
  // Saves the text as main.css in the fixture folder and returns its full path for the
  // constructor.
  std::string Write(const std::string& Text) {
    const std::string name = dir.Path() + "main.css";
    SaveTextFile(Text, name);
    return name;
  }
  TFixtureDir dir;
};

// The fixture never creates the css subfolder, so the constructor must throw, and its message must
// carry the full path it was given.
TEST_F(CssFileTest, MissingFileIsRefusedWithItsName) {
  const std::string name = dir.Path() + "css/main.css";
  try {
    TCssFile css(name);
    FAIL() << "a missing style sheet was opened";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "错误：文件：" + name + "不存在！");
  }
}

TEST_F(CssFileTest, RulesAreFoundAndReplacedWithoutRegardToCase) {
  TCssFile css(Write(".testbody{color:red;margin:0}\n.Other{color:blue}\n"));

  TRuleRec rule;
  rule.Selector = "untouched";
  // A lookup that finds no rule leaves the caller's record as it was.
  css.GetRule(".nothing", rule);
  EXPECT_EQ(rule.Selector, "untouched");
  // The lookup ignores case, but the record receives the selector as the file spells it.
  css.GetRule(".TESTBODY", rule);
  EXPECT_EQ(rule.Selector, ".testbody");
  EXPECT_EQ(rule.Styles.size(), 2u);

  TRuleRec replacement{".TestBody", {{"color", "#000000"}}, "考试界面"};
  // A successful replace also takes the new selector spelling and comment. A selector that is
  // absent returns false and adds nothing, so ".absent" never reaches the file.
  EXPECT_TRUE(css.SetRule(replacement));
  TRuleRec absent{".absent", {{"color", "red"}}, ""};
  EXPECT_FALSE(css.SetRule(absent));
  css.Save();

  EXPECT_EQ(LoadTextFile(css.FileName),
            "/*考试界面*/\r\n.TestBody\r\n{\r\n  color:#000000;\r\n}\r\n"
            ".Other\r\n{\r\n  color:blue;\r\n}\r\n");
  // After a successful save, no temporary file is left behind.
  EXPECT_FALSE(FileExists(css.TempFileName()));
}

// The sheet is written with LF line ends, so the byte comparison below shows the file was not
// rewritten at all.
TEST_F(CssFileTest, FailedSaveLeavesTheOldSheetWhole) {
  const std::string before = "/*考试界面*/\n.TestBody\n{\n  color:#000000;\n}\n";
  TCssFile css(Write(before));
  // A folder where the new text would go makes the write fail.
  ASSERT_TRUE(PlatformMakePrivateFolder(css.TempFileName()));
  // This changes the rules in memory only, so any successful write would make the file differ from
  // before.
  css.Rules[0].Styles[0].Value = "#FF0000";

  EXPECT_THROW(css.Save(), EInOutError);
  std::string after;
  {
    // Read raw: LoadTextFile would normalise the line ends.
    FILE* f = PlatformOpenFile(css.FileName, "rb");
    ASSERT_NE(f, nullptr);
    char buf[256];
    // The buffer easily holds the short sheet, so one read returns the whole file.
    size_t n = fread(buf, 1, sizeof buf, f);
    fclose(f);
    after.assign(buf, n);
  }
  EXPECT_EQ(after, before);
  // Save leaves the blocking folder where it was.
  EXPECT_TRUE(DirectoryExists(css.TempFileName()));
}
