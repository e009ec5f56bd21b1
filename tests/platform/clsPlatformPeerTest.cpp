// Tests of reading the kernel's TCP table for the owner of a connection's
// client end, line by line.
#include "platform/clsPlatformPeer.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace {

// Builds the IPv4-mapped address ::ffff:127.0.0.Last. Bytes 10 and 11 are 0xFF, bytes 12 to 15
// hold the IPv4 address, and the other bytes keep the default TTcpEnd's values.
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
  // Fields follow Heading's order: slot, local and remote ends, state, queues, timer, retransmits,
  // uid, timeout, inode, then further columns the lookup must pass over.
  return "   7: " + Local + " " + Remote + " " + State + " 00000000:00000000 00:00000000 00000000 " + Uid +
         "        0 " + Inode + " 1 0000000000000000 20 4 30 10 -1\n";
}

const std::string Heading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// The server listens on 127.0.0.1:8080; the client's end is 127.0.0.1:40000.
const std::string Client = "0100007F:9C40", Server = "0100007F:1F90";
// Each 32-bit address word is written in host byte order. On little-endian, 0100007F is the bytes
// 7F 00 00 01, which is 127.0.0.1. Ports are plain hex: 9C40 is 40000 and 1F90 is 8080. In the
// IPv6 form the word FFFF0000 gives the bytes 00 00 FF FF, which makes ::ffff:127.0.0.1.
const std::string Client6 = "0000000000000000FFFF00000100007F:9C40", Server6 = "0000000000000000FFFF00000100007F:1F90";

}  // namespace

TEST(SocketOwnerInTable, FindsTheClientsSocketByItsTwoEnds) {
  // The address words above are host-order bytes, so the table is only right on a little-endian
  // machine.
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
  // The lookup wants a line whose local end is client and remote end is server. The server's own
  // line, with the ends reversed, does not count. A match in state "06" is passed over, and a
  // later live line for the same pair gives the uid.
  for (const Case& c : cases) EXPECT_EQ(SocketOwnerInTable(c.Table, client, server), c.Uid) << c.What;
}
