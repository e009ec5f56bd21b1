// Tests of starting other programs: the quoting of a Windows command line,
// and a child's end, its error output, its output file and its stop.
#include "platform/clsPlatformSpawn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/FixtureBank.h"
#include "support/TestNet.h"
#include "platform/clsPlatformFile.h"

// An argument is quoted only when it is empty or holds a space, tab or quote. Inside quotes,
// backslashes are doubled only when they come before a quote, and the program's own backslashes
// never are.
TEST(WindowsCommandLine, EveryArgumentArrivesUnchanged) {
  struct Case {
    const char* What;
    std::vector<std::string> Argv;
    std::string Line;
  };
  const Case cases[] = {
      {"plain words", {"C:\\Edge\\msedge.exe", "--headless", "a"}, "C:\\Edge\\msedge.exe --headless a"},
      {"a program in a folder with a space",
       {"C:\\Program Files\\Edge\\msedge.exe"},
       "\"C:\\Program Files\\Edge\\msedge.exe\""},
      {"the program's backslashes are never doubled", {"C:\\a b\\"}, "\"C:\\a b\\\""},
      {"an empty argument", {"p", ""}, "p \"\""},
      {"spaces and tabs", {"p", "a b", "c\td"}, "p \"a b\" \"c\td\""},
      {"a quote", {"p", "say \"hi\""}, "p \"say \\\"hi\\\"\""},
      {"backslashes not before a quote stay single", {"p", "C:\\x y\\z"}, "p \"C:\\x y\\z\""},
      {"backslashes before a quote are doubled", {"p", "a\\\"b"}, "p \"a\\\\\\\"b\""},
      {"backslashes before the closing quote are doubled", {"p", "C:\\dir x\\"}, "p \"C:\\dir x\\\\\""},
      {"a lone argument of backslashes needs no quotes", {"p", "\\\\server\\share"}, "p \\\\server\\share"},
      {"UTF-8 passes as it is", {"p", "--print-to-pdf=C:\\题 库\\o.pdf"}, "p \"--print-to-pdf=C:\\题 库\\o.pdf\""},
      {"an address with its key",
       {"p", "--app=http://127.0.0.1:5/?key=a&b=c"},
       "p --app=http://127.0.0.1:5/?key=a&b=c"},
      {"nothing at all", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsCommandLine(c.Argv), c.Line) << c.What;
}

TEST(ChildProcess, TellsHowTheChildEndedAndWhatItSaid) {
  if (!ScriptsRun()) GTEST_SKIP() << "the children are shell scripts";
  TFixtureDir d;
  struct Case {
    const char* Body;
    bool Signalled;
    int Code;
    std::string Errors;
  };
  // The script kills itself with signal 9, so Signalled is true and Code holds the signal number,
  // 9, instead of an exit code.
  const Case cases[] = {
      {"exit 0", false, 0, ""},
      {"echo first >&2; echo second >&2; exit 3", false, 3, "first\nsecond\n"},
      {"kill -9 $$", true, 9, ""},
  };
  for (const Case& c : cases) {
    MakeScript(d.Path() + "child", c.Body);
    TChildProcess child;
    TSpawnOptions options;
    // ErrorsToUs gathers the child's error output for Errors(), in the order it was written.
    options.ErrorsToUs = true;
    ASSERT_EQ(child.Start({d.Path() + "child"}, options), "") << c.Body;
    ASSERT_TRUE(child.WaitFor(std::chrono::minutes(1))) << c.Body;
    EXPECT_EQ(child.Exit().Signalled, c.Signalled) << c.Body;
    EXPECT_EQ(child.Exit().Code, c.Code) << c.Body;
    EXPECT_EQ(child.Errors(), c.Errors) << c.Body;
  }
}

TEST(ChildProcess, ArgumentsGoThroughAndOutputGoesToItsFile) {
  if (!ScriptsRun()) GTEST_SKIP() << "the children are shell scripts";
  TFixtureDir d;
  // printf prints each argument followed by '|'. For "a b", "" and "题" that is "a b||题|", and
  // "oops" from the error output follows it in the same file.
  MakeScript(d.Path() + "child", "printf '%s|' \"$@\"; echo oops >&2");
  TChildProcess child;
  TSpawnOptions options;
  options.OutputFile = d.Path() + "out.log";
  ASSERT_EQ(child.Start({d.Path() + "child", "a b", "", "题"}, options), "");
  ASSERT_TRUE(child.WaitFor(std::chrono::minutes(1)));
  std::stringstream text;
  text << std::ifstream(PlatformPath(d.Path() + "out.log")).rdbuf();
  EXPECT_EQ(text.str(), "a b||题|oops\n");
}

TEST(ChildProcess, AChildThatRunsOnIsStoppedWithItsGroup) {
  if (!ScriptsRun()) GTEST_SKIP() << "the children are shell scripts";
  TFixtureDir d;
  // The script's own child would keep the pipe open if it outlived the stop.
  MakeScript(d.Path() + "child", "sleep 300 & wait");
  TChildProcess child;
  TSpawnOptions options;
  options.OwnGroup = true;
  options.ErrorsToUs = true;
  ASSERT_EQ(child.Start({d.Path() + "child"}, options), "");
  EXPECT_FALSE(child.WaitFor(std::chrono::milliseconds(0)));
  child.Kill();
  // A zero-length wait already succeeds right after Kill, so the child has ended by the time Kill
  // returns.
  EXPECT_TRUE(child.WaitFor(std::chrono::milliseconds(0)));
  EXPECT_TRUE(child.Exit().Signalled);
}

TEST(ChildProcess, AProgramThatIsNotThereIsNotStarted) {
  TFixtureDir d;
  TChildProcess child;
  // Start returns an error text, and "" only on success. A failed start leaves nothing to wait
  // for, and an empty argument list is refused too.
  EXPECT_NE(child.Start({d.Path() + "missing"}, TSpawnOptions{}), "");
  EXPECT_FALSE(child.WaitFor(std::chrono::milliseconds(0)));
  EXPECT_NE(TChildProcess().Start({}, TSpawnOptions{}), "");
}
