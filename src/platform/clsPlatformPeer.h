// clsPlatformPeer: which local user holds the other end of a loopback
// connection, as the system tells it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clsPlatformSocket.h"

/// Whose the other end of an accepted connection is.
enum class TPeerOwner {
  Same,     // a process of the user this program runs as
  Other,    // another user's, or nobody's any more (the client has gone)
  Unknown,  // the system could not say: its table of connections is unreadable
            // or names no owner for the connection
};

/// The owner of the client end of Sock, an accepted TCP socket on this
/// machine's loopback: the client's socket is the one whose own end is
/// Sock's other end and whose other end is Sock's own. A socket without two
/// ends counts as Other.
TPeerOwner PeerOwnerOf(TSocketHandle Sock);

/// The uid of the socket whose own end is Own and whose other end is
/// Remote, read from the text of a kernel table /proc/net/tcp or
/// /proc/net/tcp6 (IPv4 lines compare as mapped IPv6). Only a socket still
/// held by a process names its owner: a line in TIME_WAIT or with inode 0
/// (closed by its program; the kernel prints root for some of them) is
/// passed over. nullopt when no line names that pair. Lines that do not
/// parse (the heading) are skipped. The addresses are read in this
/// machine's byte order, as the kernel writes them.
std::optional<unsigned> SocketOwnerInTable(std::string_view Table, const TTcpEnd& Own, const TTcpEnd& Remote);
