// clsPlatformSocket on POSIX: socket descriptors, poll, and sends that never
// raise SIGPIPE.
#include "platform/clsPlatformSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

int Fd(TSocketHandle Sock) { return static_cast<int>(Sock); }

}  // namespace

bool PlatformSocketsReady() { return true; }

TSocketWait SocketWait(TSocketHandle Sock, bool Write, int Ms) {
  pollfd p{Fd(Sock), static_cast<short>(Write ? POLLOUT : POLLIN), 0};
  // A negative Ms makes poll wait with no limit.
  const int rc = ::poll(&p, 1, Ms);
  // POLLNVAL means the descriptor is not open. POLLHUP and POLLERR count as Ready, so the recv or
  // send that follows reports them.
  if (rc > 0) return (p.revents & POLLNVAL) ? TSocketWait::Failed : TSocketWait::Ready;
  if (rc == 0) return TSocketWait::TimedOut;
  return errno == EINTR ? TSocketWait::Interrupted : TSocketWait::Failed;
}

// Retries on EINTR. The result is 0 when the peer has closed in order, and -1 with errno on error.
long long SocketRecv(TSocketHandle Sock, char* Buf, size_t Size) {
  ssize_t n;
  do n = ::recv(Fd(Sock), Buf, Size, 0);
  while (n < 0 && errno == EINTR);
  return n;
}

long long SocketSend(TSocketHandle Sock, const char* Buf, size_t Size) {
  ssize_t n;
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
  do n = ::send(Fd(Sock), Buf, Size, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n;
}

void SocketShutdown(TSocketHandle Sock, TSocketHow How) {
  // Any How other than Read or Write shuts down both directions.
  const int how = How == TSocketHow::Read ? SHUT_RD : How == TSocketHow::Write ? SHUT_WR : SHUT_RDWR;
  ::shutdown(Fd(Sock), how);
}

bool SocketShutdownEndsListening() { return true; }

void SocketClose(TSocketHandle Sock) { ::close(Fd(Sock)); }

bool SocketListen(TSocketHandle Sock, int Backlog) { return ::listen(Fd(Sock), Backlog) == 0; }

bool SocketEnd(TSocketHandle Sock, bool Peer, TTcpEnd& End) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  const int rc = Peer ? ::getpeername(Fd(Sock), reinterpret_cast<sockaddr*>(&a), &len)
                      : ::getsockname(Fd(Sock), reinterpret_cast<sockaddr*>(&a), &len);
  if (rc != 0) return false;
  // Resetting End leaves bytes 0 to 9 zero, which the mapped form needs.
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
