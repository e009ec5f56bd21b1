// Tests of the socket calls the loopback server makes itself: a connection's
// two ends, waiting, sending, reading and ending one way.
#include "platform/clsPlatformSocket.h"

#include <gtest/gtest.h>

#include "support/TestNet.h"

TEST(PlatformSocket, AConnectionsEndsWaitsAndBytes) {
  ASSERT_TRUE(PlatformSocketsReady());
  TTestListener listener;
  TTestClient client(listener.Port());
  ASSERT_TRUE(client.Connected());
  TSocketHandle server = 0;
  ASSERT_TRUE(listener.Accept(30000, server));

  // Each side's other end is the other side's own end.
  TTcpEnd serverOwn, serverPeer, clientOwn, clientPeer;
  ASSERT_TRUE(SocketEnd(server, false, serverOwn));
  ASSERT_TRUE(SocketEnd(server, true, serverPeer));
  ASSERT_TRUE(SocketEnd(client.Handle(), false, clientOwn));
  ASSERT_TRUE(SocketEnd(client.Handle(), true, clientPeer));
  EXPECT_EQ(serverOwn, clientPeer);
  EXPECT_EQ(serverPeer, clientOwn);
  EXPECT_EQ(serverOwn.Port, static_cast<unsigned>(listener.Port()));
  EXPECT_EQ(TcpEndAddress(serverOwn), "127.0.0.1");

  // Nothing sent yet: nothing to read, room to write.
  EXPECT_EQ(SocketWait(server, false, 0), TSocketWait::TimedOut);
  EXPECT_EQ(SocketWait(server, true, 0), TSocketWait::Ready);
  EXPECT_EQ(SocketSend(client.Handle(), "hello", 5), 5);
  EXPECT_EQ(SocketWait(server, false, 30000), TSocketWait::Ready);
  char buf[16];
  EXPECT_EQ(SocketRecv(server, buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "hello");

  // Ended one way: the other side reads the end, and may still answer.
  SocketShutdown(client.Handle(), TSocketHow::Write);
  EXPECT_EQ(SocketRecv(server, buf, sizeof buf), 0);
  EXPECT_EQ(SocketSend(server, "bye", 3), 3);
  EXPECT_EQ(client.Recv(buf, sizeof buf), 3);
  SocketClose(server);
}

TEST(TcpEndAddress, WritesMappedAddressesAsIPv4) {
  TTcpEnd v4;
  v4.Addr[10] = v4.Addr[11] = 0xFF;
  v4.Addr[12] = 127;
  v4.Addr[15] = 1;
  EXPECT_EQ(TcpEndAddress(v4), "127.0.0.1");
  TTcpEnd v6;
  v6.Addr[15] = 1;
  EXPECT_EQ(TcpEndAddress(v6), "::1");
}
