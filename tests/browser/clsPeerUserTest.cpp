// Tests of telling whose the other end of a loopback connection is: a real
// connection from this user and from another one.
#include "browser/clsPeerUser.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/TestNet.h"

TEST(PeerUserOf, TellsThisUserFromAnother) {
  TTestListener listener;

  // A connection of this process: its own user.
  {
    TTestClient own(listener.Port());
    ASSERT_TRUE(own.Connected());
    TSocketHandle accepted = 0;
    ASSERT_TRUE(listener.Accept(30000, accepted));
    const TPeerUser own_user = PeerUserOf(accepted);
    SocketClose(accepted);
    if (own_user == TPeerUser::Unknown) GTEST_SKIP() << "this system names no owner of a loopback connection";
    EXPECT_EQ(own_user, TPeerUser::Same);
  }

  if (!CanActAsAnotherUser()) GTEST_SKIP() << "a connection of another user needs root to make";
  // A child turned into nobody connects and waits for us to hang up.
  const int port = listener.Port();
  int status = -1;
  std::thread child([&] {
    status = RunAsNobody([port] {
      TTestClient c(port);
      if (!c.Connected()) return 3;
      char b;
      (void)c.Recv(&b, 1);
      return 0;
    });
  });
  TSocketHandle other = 0;
  const bool accepted = listener.Accept(30000, other);
  if (accepted) {
    EXPECT_EQ(PeerUserOf(other), TPeerUser::Other);
    SocketClose(other);
  }
  child.join();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(status, 0);
}
