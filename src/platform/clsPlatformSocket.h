// clsPlatformSocket: the few calls on an open TCP socket that the loopback
// server makes itself, beside what its HTTP library does: waiting for it,
// reading and writing it, ending and closing it, and its two ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

/// A socket as the system names it (a descriptor or a handle), widened.
using TSocketHandle = std::uintptr_t;

/// Gets the system's sockets ready for use; every later call may be made
/// without it on some systems, but never fails for want of it. Safe to call
/// many times and from any thread. False when the system refuses.
bool PlatformSocketsReady();

/// What SocketWait saw.
enum class TSocketWait {
  Ready,        // the socket is readable (or writable), or has ended
  TimedOut,     // nothing within the time
  Interrupted,  // a signal came first; waiting again is right
  Failed,       // the socket is not one to wait on
};

/// Waits up to Ms milliseconds (0: only looks) for Sock to be readable, or
/// writable when Write.
TSocketWait SocketWait(TSocketHandle Sock, bool Write, int Ms);

/// Reads up to Size bytes, blocking until some come: the count, 0 when the
/// other end has ended, -1 on an error. An interruption by a signal is read
/// past.
long long SocketRecv(TSocketHandle Sock, char* Buf, size_t Size);

/// Sends up to Size bytes: the count sent, -1 on an error (a connection the
/// other end has closed is an error, never a signal that ends the program).
long long SocketSend(TSocketHandle Sock, const char* Buf, size_t Size);

/// Which way SocketShutdown ends.
enum class TSocketHow { Read, Write, Both };

/// Ends the connection one or both ways; a blocked wait or read on it
/// returns at once. The socket stays open. Errors are ignored.
void SocketShutdown(TSocketHandle Sock, TSocketHow How);

/// True where SocketShutdown of a listening socket ends a wait for
/// connections on it at once (and makes every later one fail); false where
/// only closing it would, so a listener must be told to stop another way.
bool SocketShutdownEndsListening();

/// Closes Sock. Errors are ignored.
void SocketClose(TSocketHandle Sock);

/// Lets Sock, bound before, take connections with a queue of Backlog.
bool SocketListen(TSocketHandle Sock, int Backlog);

/// One end of a TCP connection: the address as IPv6 (an IPv4 one mapped,
/// ::ffff:a.b.c.d) and the port.
struct TTcpEnd {
  std::array<unsigned char, 16> Addr{};
  unsigned Port = 0;
  bool operator==(const TTcpEnd&) const = default;
};

/// The own end of Sock, or its other end when Peer. False when it has none
/// (not connected, or not an IP socket).
bool SocketEnd(TSocketHandle Sock, bool Peer, TTcpEnd& End);

/// The address of End as text: "a.b.c.d" for a mapped IPv4 address, the
/// usual IPv6 form otherwise.
std::string TcpEndAddress(const TTcpEnd& End);
