// clsPeerUser: which local user holds the other end of a loopback
// connection. The secret of a run keeps other programs of the learner's own
// out; this keeps out every other user of the machine, whatever they have
// learnt of the secret. Only this unit knows how the system tells.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

/// Whose the other end of an accepted connection is.
enum class TPeerUser {
  Same,     // a process of the user this program runs as
  Other,    // another user's, or nobody's any more (the client has gone)
  Unknown,  // the system's table of connections could not be read
};

/// The owner of the client end of Sock, an accepted TCP socket on this
/// machine's loopback.
TPeerUser PeerUserOf(std::uintptr_t Sock);

/// One end of a TCP connection: the address as IPv6 (an IPv4 one mapped,
/// ::ffff:a.b.c.d) and the port.
struct TTcpEnd {
  std::array<unsigned char, 16> Addr{};
  unsigned Port = 0;
  bool operator==(const TTcpEnd&) const = default;
};

/// The uid of the socket whose own end is Own and whose other end is
/// Remote, read from the text of /proc/net/tcp or /proc/net/tcp6 (IPv4
/// lines compare as mapped IPv6). Only a socket still held by a process
/// names its owner: a line in TIME_WAIT or with inode 0 (closed by its
/// program; the kernel prints root for some of them) is passed over.
/// nullopt when no line names that pair. Lines that do not parse (the
/// heading) are skipped. The addresses are read in this machine's byte
/// order, as the kernel writes them.
std::optional<unsigned> SocketOwnerInTable(std::string_view Table, const TTcpEnd& Own, const TTcpEnd& Remote);
