// The main window: its command dispatch, its caption and height, and the page
// it shows.
#include <gtest/gtest.h>

#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "shell/ufrmMain.h"
#include "support/TempBank.h"

// FindMainCommand matches a table word in brackets anywhere in the address, ignoring case. It
// returns the first table entry that matches, so "x[close]y[chaptertest]" gives the chapter test:
// chaptertest stands earlier in the table than close. A word with a space inside, a plain web
// address and "" give mcNone.
TEST(FindMainCommand, FirstWordOfTheTableWinsWhateverItsCaseOrPlace) {
  struct Case {
    const char* url;
    TMainCommandIndex want;
  } cases[] = {
      {"[chaptertest]", mcChapterTest},
      {"about:blank[CHAPTERTEST]", mcChapterTest},
      {"[ChapterTest]", mcChapterTest},
      // Table order, not order in the address.
      {"x[close]y[chaptertest]", mcChapterTest},
      {"[help][homepage]", mcHomePage},
      {"[reporttesterror]?[usersetting]", mcUserSetting},
      {"[starttest]", mcStarTest},
      {"[restoredata]", mcRestoreData},
      {"http://www.example.com/", mcNone},
      {"[chapter test]", mcNone},
      {"", mcNone},
  };
  for (const auto& c : cases) EXPECT_EQ(FindMainCommand(c.url), c.want) << c.url;
}

// Each word, looked up in upper case, must give back its own index, so no earlier entry also
// matches inside a later word.
TEST(FindMainCommand, EveryWordOfTheTableFindsItself) {
  for (int i = 0; i < MainCommandCount; ++i)
    EXPECT_EQ(FindMainCommand(UpperCase(MainCommands[i].Word)), i) << MainCommands[i].Word;
}

// An address holding both '[' and ']' in either order is cancelled. A known command comes back
// with no message; anything else gets a message quoting the address lower-cased. An address
// lacking one of the brackets, such as "a[b" or a help page, is followed.
TEST(TfrmMainNavigate, CommandsAreCancelledUnknownWordsReportedOrdinaryLinksFollowed) {
  TfrmMain form;
  struct Case {
    const char* url;
    bool cancel;
    TMainCommandIndex command;
    const char* message;
  } cases[] = {
      {"[CLOSE]", true, mcClose, ""},
      {"[Foo]", true, mcNone, "Url=[foo]，没有相应的操作"},
      {"page.html?[Bar]x", true, mcNone, "Url=page.html?[bar]x，没有相应的操作"},
      {"/menu/help/html/关于.html", false, mcNone, ""},
      {"a[b", false, mcNone, ""},
      {"a]b[", true, mcNone, "Url=a]b[，没有相应的操作"},
  };
  for (const auto& c : cases) {
    TMainNavigation nav = form.WebBrowser1BeforeNavigate2(c.url);
    EXPECT_EQ(nav.Cancel, c.cancel) << c.url;
    EXPECT_EQ(nav.Command, c.command) << c.url;
    EXPECT_EQ(nav.Message, c.message) << c.url;
  }
}

// SetTitle writes into the global AppInfo that FormCreate reads, so each test sets the title
// before it builds the form.
class TfrmMainPage : public ::testing::Test {
 protected:
  TTempBank bank;
  void SetTitle(const std::string& Name, const std::string& Version) {
    Globe->AppInfo.AppName = Name;
    Globe->AppInfo.AppVersion = Version;
  }
};

// The caption is measured in GBK bytes: up to 38 bytes the client area is 405 high, and from 39 it
// is 445. Nineteen Chinese characters are 38 GBK bytes, so one more "X" tips it over. Thirteen
// characters are 39 UTF-8 bytes but only 26 GBK bytes, so they stay at 405.
TEST_F(TfrmMainPage, TitleOverThirtyEightGbkBytesMakesTheWindowTaller) {
  bank.WriteFile("Menu/Model/Main.html", "<p>[SoftName]</p>");
  struct Case {
    std::string name, version;
    int height;
  } cases[] = {
      {"知行题苑", "2027版", 405},
      {std::string(36, 'a'), "v1", 405},                    // exactly 38
      {std::string(36, 'a'), "v12", 445},                   // 39
      {"一二三四五六七八九十一二三四五六七八", "九", 405},  // 19 characters = 38 GBK bytes
      {"一二三四五六七八九十一二三四五六七八", "九X", 445},
      // 13 characters: 39 bytes in UTF-8 but only 26 in GBK.
      {"一二三四五六七八九十一二三", "", 405},
  };
  for (const auto& c : cases) {
    SetTitle(c.name, c.version);
    // A new form for each case, so no height from the previous case remains.
    TfrmMain form;
    form.FormCreate();
    EXPECT_EQ(form.Caption, c.name + c.version);
    EXPECT_EQ(form.ClientHeight, c.height) << c.name << c.version;
    EXPECT_EQ(form.ClientWidth, 792);
  }
}

// [SoftName] in any case becomes name plus version, [LocalPath] becomes LocalPath, and command
// links are left for navigation to catch. The text gets "\r\n" at its end.
TEST_F(TfrmMainPage, PageGetsTheTitleAndThePageFolderAndADialogLikeHost) {
  bank.WriteFile("Menu/Model/Main.html",
                 "<title>[SoftName]</title><link href=\"[LocalPath]css/app.css\">"
                 "<h1>[softname]</h1><a href=\"[chaptertest]\">x</a>");
  SetTitle("知行题苑", "2027版");
  TfrmMain form;
  form.LocalPath = "/menu/";
  form.FormCreate();
  EXPECT_EQ(form.WebBrowser1.DocumentText,
            "<title>知行题苑2027版</title><link href=\"/menu/css/app.css\">"
            "<h1>知行题苑2027版</h1><a href=\"[chaptertest]\">x</a>\r\n");
  TBrowserHostInfo host = form.WebBrowser1.HostInfo();
  EXPECT_TRUE(host.OwnPopupMenu);
  EXPECT_TRUE(host.PopupMenu.empty());  // a right click shows nothing
  EXPECT_FALSE(host.ScrollBarsOn);
  EXPECT_FALSE(host.Border3DOn);
  EXPECT_FALSE(host.SelectionOn);
}

// FormCreate throws EInOutError for the missing template, but only after it has set the caption.
TEST_F(TfrmMainPage, MissingTemplateFailsAfterTheCaptionIsSet) {
  std::remove((bank.MenuPath() + "Model/Main.html").c_str());
  SetTitle("知行题苑", "1");
  TfrmMain form;
  EXPECT_THROW(form.FormCreate(), EInOutError);
  EXPECT_EQ(form.Caption, "知行题苑1");
}

TEST_F(TfrmMainPage, HomePageOpensOnlyWebAddresses) {
  struct Case {
    const char* stored;
    const char* url;
  } cases[] = {
      {"http://www.lorvane.example/", "http://www.lorvane.example/"},
      {" HTTPS://x.example/a?b=1 ", "HTTPS://x.example/a?b=1"},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
      {"/usr/bin/xterm", ""},
      {"http://a.example/ b", ""},
      {"", ""},
  };
  TfrmMain form;
  for (const auto& c : cases) {
    Globe->AppInfo.HomePage = c.stored;
    EXPECT_EQ(form.HomePageURL(), c.url) << c.stored;
  }
}

TEST(TfrmMainHelp, HelpTopicIsAnAsciiAddressBelowThePageFolder) {
  TfrmMain form;
  form.LocalPath = "/menu/";
  EXPECT_EQ(form.HelpURL(), "/menu/help/html/%E4%B8%BB%E7%95%8C%E9%9D%A2.html");
}

// An empty record starts at the first chapter. A false second field reports the chapter as gone,
// with no progress. Otherwise the name is trimmed, a blank name gets a stock name, and zero
// questions replaces "0/0" with its own text.
TEST(ContinueText, WhereContinuingLeadsAndHowFarTheLearnerGot) {
  struct Case {
    const char* What;
    TLastChapter Last;
    std::string Chapter, Progress;
  } cases[] = {
      {"nothing practised", {}, "从第一章开始", ""},
      {"chapter gone", {7, false, "旧章节", 3, 9}, "上次练习的章节已不在题库中", ""},
      {"part done", {7, true, " 第3章 数据结构 ", 12, 40}, "第3章 数据结构", "已做 12/40 题"},
      {"all done", {7, true, "数据结构", 40, 40}, "数据结构", "已做 40/40 题"},
      {"blank name", {7, true, "  ", 0, 5}, "未命名章节", "已做 0/5 题"},
      {"no questions", {7, true, "数据结构", 0, 0}, "数据结构", "本章暂无试题"},
  };
  for (const auto& c : cases) {
    const TContinueText t = ContinueText(c.Last);
    EXPECT_EQ(t.Chapter, c.Chapter) << c.What;
    EXPECT_EQ(t.Progress, c.Progress) << c.What;
  }
}

// The chapter name is HTML-escaped before it enters the page; the progress comes from
// ContinueText.
TEST_F(TfrmMainPage, TheEntriesAboveTheTilesGetTheirLinesAsText) {
  bank.WriteFile("Menu/Model/Main.html",
                 "<a href=\"[continuepractice]\">[LastChapterCaption]|[LastChapterProgress]</a>"
                 "<a href=\"[todayplan]\">[TodayPlanCaption]</a><a href=\"[todayreview]\">[ReviewDueCaption]</a>");
  SetTitle("知行题苑", "1");
  TfrmMain form;
  form.LastChapter = {3, true, "C&C++ <入门>", 1, 2};
  form.TodayPlan = "新题 4，错题 3";
  form.TodayReview = "待复习 2 题";
  form.FormCreate();
  EXPECT_EQ(form.WebBrowser1.DocumentText,
            "<a href=\"[continuepractice]\">C&amp;C++ &lt;入门&gt;|已做 1/2 题</a>"
            "<a href=\"[todayplan]\">新题 4，错题 3</a><a href=\"[todayreview]\">待复习 2 题</a>\r\n");
}

// Name and version are both HTML-escaped, and a version that is blank after trimming shows a stock
// text instead.
TEST(FillHelpPage, TheAboutPageShowsTheVersionOfTheBankInUse) {
  struct Case {
    const char* Name;
    const char* Version;
    const char* Shown;
  } cases[] = {
      {"知行题苑2027版", "2027版", "<p>知行题苑2027版</p><b>2027版</b>"},
      {"知行题苑", " ", "<p>知行题苑</p><b>未注明</b>"},
      {"A&B", "<v2>", "<p>A&amp;B</p><b>&lt;v2&gt;</b>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FillHelpPage("<p>[SoftName]</p><b>[AppVersion]</b>", c.Name, c.Version), c.Shown) << c.Version;
  // A page without the placeholders is left as it is.
  EXPECT_EQ(FillHelpPage("<p>帮助</p>", "x", "1"), "<p>帮助</p>");
}
