// Tests of telling whose the other end of a loopback connection is: the
// kernel's table read line by line, and a real connection from this user and
// from another one.
#include "browser/clsPeerUser.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <string>

namespace {

TTcpEnd V4(unsigned char Last, unsigned Port) {
  TTcpEnd e;
  e.Addr[10] = e.Addr[11] = 0xFF;
  e.Addr[12] = 127;
  e.Addr[15] = Last;
  e.Port = Port;
  return e;
}

// A line of the table as the kernel writes it.
std::string Line(const std::string& Local, const std::string& Remote, const char* State, const char* Uid,
                 const char* Inode) {
  return "   7: " + Local + " " + Remote + " " + State + " 00000000:00000000 00:00000000 00000000 " + Uid +
         "        0 " + Inode + " 1 0000000000000000 20 4 30 10 -1\n";
}

const std::string Heading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// The server listens on 127.0.0.1:8080; the client's end is 127.0.0.1:40000.
const std::string Client = "0100007F:9C40", Server = "0100007F:1F90";
const std::string Client6 = "0000000000000000FFFF00000100007F:9C40", Server6 = "0000000000000000FFFF00000100007F:1F90";

// A listening socket on a free loopback port.
int Listen(int& Port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(fd, 4);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  Port = ntohs(a.sin_port);
  return fd;
}

// The next connection on Listener; -1 when none comes within half a minute
// (a child that could not connect must not hang the run).
int Accept(int Listener) {
  pollfd p{Listener, POLLIN, 0};
  if (::poll(&p, 1, 30000) != 1) return -1;
  return ::accept(Listener, nullptr, nullptr);
}

}  // namespace

TEST(SocketOwnerInTable, FindsTheClientsSocketByItsTwoEnds) {
  if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "the table below is a little-endian one";
  const TTcpEnd client = V4(1, 40000), server = V4(1, 8080);
  struct Case {
    const char* What;
    std::string Table;
    std::optional<unsigned> Uid;
  };
  const Case cases[] = {
      {"the client's socket",
       Heading + Line(Server, "00000000:0000", "0A", "0", "100") + Line(Client, Server, "01", "1000", "201"), 1000u},
      {"our own end only: the client is not there", Heading + Line(Server, Client, "01", "0", "200"), std::nullopt},
      {"an old connection in TIME_WAIT names nobody; the live one after it does",
       Line(Client, Server, "06", "0", "0") + Line(Client, Server, "01", "65534", "202"), 65534u},
      {"closed by its program: owner unknown", Line(Client, Server, "05", "0", "0"), std::nullopt},
      {"another client port", Line("0100007F:9C41", Server, "01", "1000", "203"), std::nullopt},
      {"another loopback address", Line("0200007F:9C40", Server, "01", "1000", "204"), std::nullopt},
      {"another server port", Line(Client, "0100007F:1F91", "01", "1000", "205"), std::nullopt},
      {"an IPv6 socket connected to the IPv4 address", Heading + Line(Client6, Server6, "01", "1001", "206"), 1001u},
      {"::1 is not 127.0.0.1",
       Line("00000000000000000000000001000000:9C40", "00000000000000000000000001000000:1F90", "01", "1000", "207"),
       std::nullopt},
      {"lines that do not parse are skipped",
       "garbage\n" + Line(Client, Server, "01", "x1000", "208") + Line("0100007G:9C40", Server, "01", "7", "209") +
           "   3: " + Client + " " + Server + " 01\n" + Line(Client, Server, "01", "1002", "210"),
       1002u},
      {"an empty table", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SocketOwnerInTable(c.Table, client, server), c.Uid) << c.What;
}

TEST(PeerUserOf, TellsThisUserFromAnother) {
  int port = 0;
  const int listener = Listen(port);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));

  // A connection of this process: its own user.
  const int own = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(own, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  const int accepted = Accept(listener);
  ASSERT_GE(accepted, 0);
  EXPECT_EQ(PeerUserOf(static_cast<std::uintptr_t>(accepted)), TPeerUser::Same);
  ::close(accepted);
  ::close(own);

  if (::geteuid() != 0) {
    ::close(listener);
    GTEST_SKIP() << "a connection of another user needs root to make";
  }
  // A child turned into nobody connects and waits for us to hang up.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) ::_exit(3);
    char c;
    (void)::read(fd, &c, 1);
    ::_exit(0);
  }
  const int other = Accept(listener);
  ASSERT_GE(other, 0);
  EXPECT_EQ(PeerUserOf(static_cast<std::uintptr_t>(other)), TPeerUser::Other);
  ::close(other);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ::close(listener);
}
