// "lorvane page": arguments, the printed page and the program's messages.
#include <gtest/gtest.h>

#include <string>

#include "support/FixtureBank.h"
#include "testbuild/PageCommand.h"
#include "testbuild/PageURL.h"

// The command's exit codes are 0 for a printed page, 1 for a request that yields nothing or fails,
// and 2 for bad arguments.
TEST(PageCommandTest, PrintsPagesAndReportsProblems) {
  TFixtureBank Bank({{"chapters/c1.txt", "== 1\nQ: 一题\nA: 甲\nB: 乙\nAnswer: A\n"}});

  testing::internal::CaptureStdout();
  // The given menu URL becomes the base of the style sheet link.
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--menu-url", "file:///x/Menu"}), 0);
  std::string Page = testing::internal::GetCapturedStdout();
  // The menu URL persists after the call, so it is reset to keep the next calls on the default.
  SetMenuURL("");
  EXPECT_NE(Page.find("<title>第1章</title>"), std::string::npos);
  EXPECT_NE(Page.find("href=\"file:///x/Menu/css/main.css\""), std::string::npos);
  EXPECT_NE(Page.find("1．一题"), std::string::npos);

  testing::internal::CaptureStdout();
  // Range 4 selects favourites (IsFav='TRUE'). A fresh bank has none, so the command returns 1 and
  // prints nothing.
  EXPECT_EQ(RunPageCommand({"--exam", "1:3", "--range", "4"}), 1);  // no favourites
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStderr();
  // A chapter with no questions reports its message on stderr and returns 1.
  EXPECT_EQ(RunPageCommand({"--chapter", "9"}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("此章节暂无试题。"), std::string::npos);

  testing::internal::CaptureStderr();
  // No arguments, a missing or non-numeric chapter, an exam given as "1-3" rather than "1:3", and
  // --history combined with --chapter all return 2.
  EXPECT_EQ(RunPageCommand({}), 2);
  EXPECT_EQ(RunPageCommand({"--chapter"}), 2);
  EXPECT_EQ(RunPageCommand({"--chapter", "x"}), 2);
  EXPECT_EQ(RunPageCommand({"--exam", "1-3"}), 2);
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--history", "1"}), 2);
  testing::internal::GetCapturedStderr();
}

// The printer callback gets the worksheet HTML and the target path. An empty returned string means
// success; any other text is the error message.
TEST(PageCommandTest, PdfHandsAWorksheetToThePrinterAndReportsItsFailure) {
  TFixtureBank Bank({{"chapters/c1.txt", "== 1\nQ: 一题\nA: 甲\nB: 乙\nAnswer: A\n"}});
  std::string Html, Target;
  auto printer = [&](const std::string& H, const std::string& Pdf) {
    Html = H;
    Target = Pdf;
    return std::string();
  };
  testing::internal::CaptureStdout();
  // With --pdf the page goes to the printer, not to stdout, and by default the worksheet includes
  // the answer key.
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--pdf", "out.pdf"}, printer), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  SetMenuURL("");
  EXPECT_EQ(Target, "out.pdf");
  // A worksheet with its answer key, reading Menu/ as files.
  EXPECT_NE(Html.find("参考答案"), std::string::npos);
  EXPECT_EQ(Html.find("<script"), std::string::npos);
  EXPECT_NE(Html.find("href=\"file://"), std::string::npos);

  // "--answers hidden" removes the key from the printed worksheet.
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--pdf", "out.pdf", "--answers", "hidden"}, printer), 0);
  SetMenuURL("");
  EXPECT_EQ(Html.find("参考答案"), std::string::npos);

  // Without --pdf, --answers prints the worksheet itself.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--answers", "end"}), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("参考答案"), std::string::npos);

  testing::internal::CaptureStderr();
  // A printer error is reported as "lorvane page: <target>: <message>" and returns 1.
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--pdf", "out.pdf"},
                           [](const std::string&, const std::string&) { return std::string("打印机坏了"); }),
            1);
  SetMenuURL("");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "lorvane page: out.pdf: 打印机坏了\n");
  testing::internal::CaptureStderr();
  // --pdf without a printer callback also returns 1.
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--pdf", "out.pdf"}), 1);  // no printer given
  SetMenuURL("");
  // "top" is not an accepted --answers value, so the call returns 2.
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--answers", "top"}), 2);
  testing::internal::GetCapturedStderr();
}
