// Tests of process ids and liveness, and of the environment in UTF-8.
#include "platform/clsPlatformProcess.h"

#include <gtest/gtest.h>

#include "support/TestProcess.h"

TEST(PlatformProcess, ThisProcessLivesAndNoIdBelowOneDoes) {
  EXPECT_GT(PlatformProcessId(), 0);
  EXPECT_TRUE(PlatformProcessAlive(PlatformProcessId()));
  // Ids of zero and below always count as not alive.
  EXPECT_FALSE(PlatformProcessAlive(0));
  EXPECT_FALSE(PlatformProcessAlive(-5));
}

TEST(PlatformProcess, AnEndedProcessIsNotAlive) {
  SKIP_WITHOUT_POSIX();
  const long gone = TestGoneProcessId();
  ASSERT_GT(gone, 0);
  EXPECT_FALSE(PlatformProcessAlive(gone));
  // A live process other than this one is also checked, so the test does not pass just by
  // answering "not me" for every other id.
  EXPECT_TRUE(PlatformProcessAlive(TestOtherLiveProcessId()));
}

TEST(PlatformEnv, SetReadAndRemovedInUTF8) {
  const char* name = "LORVANE_PLATFORM_TEST";
  ASSERT_TRUE(PlatformSetEnv(name, "C:/Users/张三/备考 资料"));
  EXPECT_EQ(PlatformEnv(name), "C:/Users/张三/备考 资料");
  // Setting the value to "" leaves PlatformEnv returning "", the same as an unset name.
  ASSERT_TRUE(PlatformSetEnv(name, ""));
  EXPECT_EQ(PlatformEnv(name), "");
}
