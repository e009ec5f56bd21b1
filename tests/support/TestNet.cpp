// Test helpers for sockets and processes, one side per system: the tests
// that use them stay free of system headers.
#include "support/TestNet.h"

#include <cassert>
#include <cstdlib>
#include <fstream>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

#ifdef _WIN32
const TSocketHandle NoSocket = static_cast<TSocketHandle>(INVALID_SOCKET);
TSocketHandle NewSocket() {
  PlatformSocketsReady();
  return static_cast<TSocketHandle>(::socket(AF_INET, SOCK_STREAM, 0));
}
using TLen = int;
#define NATIVE(S) static_cast<SOCKET>(S)
#else
const TSocketHandle NoSocket = static_cast<TSocketHandle>(-1);
TSocketHandle NewSocket() { return static_cast<TSocketHandle>(::socket(AF_INET, SOCK_STREAM, 0)); }
using TLen = socklen_t;
#define NATIVE(S) static_cast<int>(S)
#endif

// Port and address go in network byte order. Port 0 lets bind pick a free port, which the listener
// below relies on.
sockaddr_in Loopback(int Port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(Port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

TTestClient::TTestClient(int Port) : sock_(NewSocket()) {
  const sockaddr_in a = Loopback(Port);
  // connected_ stays false when no socket was made or connect failed. The destructor still closes
  // any socket that was made.
  connected_ = sock_ != NoSocket && ::connect(NATIVE(sock_), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

TTestClient::~TTestClient() {
  if (sock_ != NoSocket) SocketClose(sock_);
}

long long TTestClient::SendSome(const char* Data, size_t Size) { return SocketSend(sock_, Data, Size); }

long long TTestClient::Recv(char* Buf, size_t Size) {
  const long long n = ::recv(NATIVE(sock_), Buf, static_cast<int>(Size), 0);
#ifdef _WIN32
  // reset_ is set on every call, so a later successful read clears an earlier reset.
  reset_ = n < 0 && ::WSAGetLastError() == WSAECONNRESET;
#else
  reset_ = n < 0 && errno == ECONNRESET;
#endif
  return n;
}

bool TTestClient::EndedNow() {
  // A zero wait makes this a poll: a socket that is not readable has not been ended. A peeked 0
  // means an orderly close and -1 an error such as a reset. MSG_PEEK leaves any pending byte for
  // Recv, and a pending byte gives false.
  if (SocketWait(sock_, false, 0) != TSocketWait::Ready) return false;
  char c;
  const long long n = ::recv(NATIVE(sock_), &c, 1, MSG_PEEK);
  return n <= 0;
}

TTestListener::TTestListener() : sock_(NewSocket()) {
  // Binding to port 0 lets the system choose a free port, and getsockname then reads back which
  // one; the backlog is 16.
  sockaddr_in a = Loopback(0);
  ::bind(NATIVE(sock_), reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(NATIVE(sock_), 16);
  TLen len = sizeof a;
  ::getsockname(NATIVE(sock_), reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
}

TTestListener::~TTestListener() {
  if (sock_ != NoSocket) SocketClose(sock_);
}

bool TTestListener::Accept(int Ms, TSocketHandle& Sock) {
  // The listening socket turns readable when a connection is queued. Accept returns false on a
  // timeout or when accept itself fails.
  if (SocketWait(sock_, false, Ms) != TSocketWait::Ready) return false;
  Sock = static_cast<TSocketHandle>(::accept(NATIVE(sock_), nullptr, nullptr));
  return Sock != NoSocket;
}

#ifdef _WIN32

bool CanActAsAnotherUser() { return false; }

int RunAsNobody(const std::function<int()>&) {
  assert(false && "no other user to act as on this system");
  return -1;
}

bool ScriptsRun() { return false; }

void MakeScript(const std::string&, const std::string&) { assert(false && "no shell scripts on this system"); }

void SetTestEnv(const char* Name, const std::string& Value) { ::_putenv_s(Name, Value.c_str()); }

#else

bool CanActAsAnotherUser() { return ::geteuid() == 0; }

int RunAsNobody(const std::function<int()>& Body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // The group is dropped before the user, because once the user is nobody the process may no
    // longer change its group. _exit keeps only the low 8 bits of Body's result, so 256 reads as
    // 0.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(Body());
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it. A child ended by a signal gives -1.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ScriptsRun() { return true; }

void MakeScript(const std::string& File, const std::string& Body) {
  // The temporary stream is flushed and closed at the end of this statement, before chmod adds the
  // execute bits.
  std::ofstream(File) << "#!/bin/sh\n" << Body << "\n";
  ::chmod(File.c_str(), 0755);
}

void SetTestEnv(const char* Name, const std::string& Value) { ::setenv(Name, Value.c_str(), 1); }

#endif
