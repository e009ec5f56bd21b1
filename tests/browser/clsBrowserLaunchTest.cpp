// Tests of opening the program's window: which browsers are tried and how,
// and how a started browser is judged (running, handed over, failed).
#include "browser/clsBrowserLaunch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FixtureBank.h"
#include "support/TestNet.h"
#include "platform/clsPlatformFile.h"

TEST(BrowserCommands, ChromiumsOnThePathInAppModeThenXdgOpen) {
  if (!ScriptsRun()) GTEST_SKIP() << "browsers on PATH are this system's way only";
  TFixtureDir a, b;
  MakeScript(a.Path() + "chromium-browser", "exit 0");
  MakeScript(b.Path() + "google-chrome", "exit 0");
  MakeScript(b.Path() + "xdg-open", "exit 0");
  // The same Chromium under a second name is tried once.
  std::filesystem::create_symlink(a.Path() + "chromium-browser", b.Path() + "chromium");
  std::ofstream(PlatformPath(b.Path() + "chromium-browser")) << "not executable";
  const std::string path = a.Path() + "::" + b.Path();

  const std::string url = "http://127.0.0.1:5/?key=k";
  auto cmds = BrowserCommands(url, 820, 500, path, false);
  ASSERT_EQ(cmds.size(), 3u);
  EXPECT_EQ(cmds[0], (std::vector<std::string>{b.Path() + "chromium", "--app=" + url, "--window-size=820,500"}));
  EXPECT_EQ(cmds[1][0], b.Path() + "google-chrome");
  EXPECT_EQ(cmds[2], (std::vector<std::string>{b.Path() + "xdg-open", url}));

  // Only as root does Chromium need its sandbox switched off.
  cmds = BrowserCommands(url, 820, 500, path, true);
  EXPECT_EQ(cmds[0].back(), "--no-sandbox");
  EXPECT_EQ(cmds[1].back(), "--no-sandbox");
  EXPECT_EQ(cmds[2].size(), 2u);

  EXPECT_TRUE(BrowserCommands(url, 820, 500, "/nonexistent", false).empty());
}

TEST(LaunchAndWatch, JudgesTheChildByWhatItDoesInTheWait) {
  if (!ScriptsRun()) GTEST_SKIP() << "the fake browsers are shell scripts";
  TFixtureDir d;
  struct Case {
    const char* Body;
    bool Opened;
    const char* Reason;
  };
  const Case cases[] = {
      {"sleep 3", true, ""},                       // the window is up
      {"echo handed over >&2; exit 0", true, ""},  // a running browser took it
      {"echo 'line one' >&2; echo 'Running as root without --no-sandbox is not supported.' >&2; exit 1", false,
       "fake 退出，代码 1：Running as root without --no-sandbox is not supported."},
      {"kill -9 $$", false, "fake 被信号 9 结束"},
  };
  for (const Case& c : cases) {
    MakeScript(d.Path() + "fake", c.Body);
    TLaunchOutcome o = LaunchAndWatch({d.Path() + "fake"}, std::chrono::milliseconds(700));
    EXPECT_EQ(o.Opened, c.Opened) << c.Body;
    EXPECT_EQ(o.Reason, c.Reason) << c.Body;
  }
  TLaunchOutcome o = LaunchAndWatch({d.Path() + "missing"}, std::chrono::milliseconds(100));
  EXPECT_FALSE(o.Opened);
  EXPECT_EQ(o.Reason.rfind("missing 无法启动", 0), 0u) << o.Reason;
}

TEST(OpenBrowserWindow, EachBrowserTriedGetsAnAddressOfItsOwn) {
  if (!ScriptsRun()) GTEST_SKIP() << "the fake browsers are shell scripts";
  // A Chromium that may have used its one-time address before it failed:
  // the next browser must not be given the same one.
  TFixtureDir d;
  MakeScript(d.Path() + "chromium", "echo \"$1\" > '" + d.Path() + "chromium.args'; exit 1");
  MakeScript(d.Path() + "xdg-open", "echo \"$1\" > '" + d.Path() + "xdg-open.args'; exit 0");
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  SetTestEnv("PATH", d.Path());
  int issued = 0;
  const TBrowserLaunch r = OpenBrowserWindow([&] { return "http://127.0.0.1:5/?key=start" + std::to_string(++issued); },
                                             820, 500, std::chrono::milliseconds(700));
  SetTestEnv("PATH", saved);
  const auto read = [&](const std::string& Name) {
    std::stringstream s;
    s << std::ifstream(PlatformPath(d.Path() + Name)).rdbuf();
    return s.str();
  };
  EXPECT_TRUE(r.Opened);
  EXPECT_EQ(r.Command, d.Path() + "xdg-open");
  ASSERT_EQ(r.Reasons.size(), 1u);
  EXPECT_EQ(r.Reasons[0], "chromium 退出，代码 1");
  EXPECT_EQ(read("chromium.args"), "--app=http://127.0.0.1:5/?key=start1\n");
  EXPECT_EQ(read("xdg-open.args"), "http://127.0.0.1:5/?key=start2\n");
}
