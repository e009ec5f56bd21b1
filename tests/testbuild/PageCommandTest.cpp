// "lorvane page": arguments, the printed page and the program's messages.
#include <gtest/gtest.h>

#include <string>

#include "support/FixtureBank.h"
#include "testbuild/PageCommand.h"
#include "testbuild/PageURL.h"

TEST(PageCommandTest, PrintsPagesAndReportsProblems) {
  TFixtureBank Bank({{"chapters/c1.txt", "== 1\nQ: 一题\nA: 甲\nB: 乙\nAnswer: A\n"}});

  testing::internal::CaptureStdout();
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--menu-url", "file:///x/Menu"}), 0);
  std::string Page = testing::internal::GetCapturedStdout();
  SetMenuURL("");
  EXPECT_NE(Page.find("<title>第1章</title>"), std::string::npos);
  EXPECT_NE(Page.find("href=\"file:///x/Menu/css/main.css\""), std::string::npos);
  EXPECT_NE(Page.find("1．一题"), std::string::npos);

  testing::internal::CaptureStdout();
  EXPECT_EQ(RunPageCommand({"--exam", "1:3", "--range", "4"}), 1);  // no favourites
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStderr();
  EXPECT_EQ(RunPageCommand({"--chapter", "9"}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("此章节暂无试题。"), std::string::npos);

  testing::internal::CaptureStderr();
  EXPECT_EQ(RunPageCommand({}), 2);
  EXPECT_EQ(RunPageCommand({"--chapter"}), 2);
  EXPECT_EQ(RunPageCommand({"--chapter", "x"}), 2);
  EXPECT_EQ(RunPageCommand({"--exam", "1-3"}), 2);
  EXPECT_EQ(RunPageCommand({"--chapter", "1", "--history", "1"}), 2);
  testing::internal::GetCapturedStderr();
}
