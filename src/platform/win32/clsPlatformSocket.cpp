// clsPlatformSocket on Windows: Winsock, started once for the process, with
// WSAPoll for the waits.
#include "platform/clsPlatformSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>

namespace {

SOCKET S(TSocketHandle Sock) { return static_cast<SOCKET>(Sock); }

}  // namespace

// The first call starts Winsock 2.2 under call_once, so concurrent first calls start it only once.
// Every later call returns the cached outcome, and a failed start is never retried.
bool PlatformSocketsReady() {
  static std::once_flag once;
  static bool ready = false;
  // Never cleaned up: sockets are used until the process ends.
  std::call_once(once, [] {
    WSADATA data{};
    ready = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ready;
}

// A negative Ms waits without limit. An invalid socket gives Failed, while errors and hang-ups
// count as Ready, so the recv or send that follows reports them.
TSocketWait SocketWait(TSocketHandle Sock, bool Write, int Ms) {
  PlatformSocketsReady();
  WSAPOLLFD p{};
  p.fd = S(Sock);
  p.events = Write ? POLLWRNORM : POLLRDNORM;
  const int rc = ::WSAPoll(&p, 1, Ms);
  if (rc > 0) return (p.revents & POLLNVAL) ? TSocketWait::Failed : TSocketWait::Ready;
  if (rc == 0) return TSocketWait::TimedOut;
  return ::WSAGetLastError() == WSAEINTR ? TSocketWait::Interrupted : TSocketWait::Failed;
}

// recv takes an int length, so requests are capped at 0x40000000 bytes, and interrupted calls are
// retried. Returns the bytes read, 0 when the peer has closed, or -1.
long long SocketRecv(TSocketHandle Sock, char* Buf, size_t Size) {
  const int want = Size > 0x40000000 ? 0x40000000 : static_cast<int>(Size);
  int n;
  do n = ::recv(S(Sock), Buf, want, 0);
  while (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR);
  return n == SOCKET_ERROR ? -1 : n;
}

// Same cap and retry as SocketRecv; the count sent may be less than Size.
long long SocketSend(TSocketHandle Sock, const char* Buf, size_t Size) {
  const int want = Size > 0x40000000 ? 0x40000000 : static_cast<int>(Size);
  int n;
  do n = ::send(S(Sock), Buf, want, 0);
  while (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEINTR);
  return n == SOCKET_ERROR ? -1 : n;
}

void SocketShutdown(TSocketHandle Sock, TSocketHow How) {
  const int how = How == TSocketHow::Read ? SD_RECEIVE : How == TSocketHow::Write ? SD_SEND : SD_BOTH;
  ::shutdown(S(Sock), how);
}

bool SocketShutdownEndsListening() { return false; }

void SocketClose(TSocketHandle Sock) { ::closesocket(S(Sock)); }

bool SocketListen(TSocketHandle Sock, int Backlog) { return ::listen(S(Sock), Backlog) == 0; }

bool SocketEnd(TSocketHandle Sock, bool Peer, TTcpEnd& End) {
  sockaddr_storage a{};
  int len = sizeof a;
  const int rc = Peer ? ::getpeername(S(Sock), reinterpret_cast<sockaddr*>(&a), &len)
                      : ::getsockname(S(Sock), reinterpret_cast<sockaddr*>(&a), &len);
  if (rc != 0) return false;
  End = TTcpEnd{};
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    End.Addr[10] = End.Addr[11] = 0xFF;
    std::memcpy(End.Addr.data() + 12, &v4->sin_addr, 4);
    End.Port = ntohs(v4->sin_port);
    return true;
  }
  if (a.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    std::memcpy(End.Addr.data(), &v6->sin6_addr, 16);
    End.Port = ntohs(v6->sin6_port);
    return true;
  }
  return false;
}

std::string TcpEndAddress(const TTcpEnd& End) {
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  char buf[INET6_ADDRSTRLEN] = {};
  if (std::memcmp(End.Addr.data(), mapped, 12) == 0) ::inet_ntop(AF_INET, End.Addr.data() + 12, buf, sizeof buf);
  else
    ::inet_ntop(AF_INET6, End.Addr.data(), buf, sizeof buf);
  return buf;
}
