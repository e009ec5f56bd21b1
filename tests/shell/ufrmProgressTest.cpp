// Tests of the progress window state.
#include "shell/ufrmProgress.h"

#include <gtest/gtest.h>

TEST(ShowProgress, ShownDuringTheLoopAndHiddenAtTheLastStep) {
  int calls = 0;
  SetProgressSink([&calls](const TProgressState&) { ++calls; });
  const int count = 3;
  for (int i = 0; i < count; ++i) {
    ShowProgress(i, count - 1, "正在生成判断题...");
    EXPECT_EQ(ProgressState().Visible, i < count - 1) << i;
  }
  EXPECT_EQ(ProgressState().Caption, "正在生成判断题...");
  EXPECT_EQ(calls, count);
  ShowProgress(0, 0, "x");  // a single step never shows the window
  EXPECT_FALSE(ProgressState().Visible);
  SetProgressSink(nullptr);
}
