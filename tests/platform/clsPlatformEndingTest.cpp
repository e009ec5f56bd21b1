// Tests of the end requests: one asked for inside the program reaches the
// waiting loop as the system's own would.
#include "platform/clsPlatformEnding.h"

#include <gtest/gtest.h>

#include <thread>

TEST(PlatformEnding, ARequestFromAnotherThreadEndsTheWait) {
  CatchEndRequests();
  EXPECT_FALSE(WaitForEndRequest(std::chrono::milliseconds(0)));
  std::thread([] { RequestEnd(); }).join();
  EXPECT_TRUE(WaitForEndRequest(std::chrono::minutes(1)));
  EndingFinished();
}
