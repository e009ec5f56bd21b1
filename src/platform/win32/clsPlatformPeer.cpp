// clsPlatformPeer on Windows: the system's TCP table names the process that
// owns each connection, and that process's token names its user.
#include "platform/clsPlatformPeer.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

bool IsMapped(const TTcpEnd& End) {
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  return std::memcmp(End.Addr.data(), mapped, 12) == 0;
}

// A port as the table holds it: network byte order in the low 16 bits.
unsigned TablePort(DWORD Port) { return ntohs(static_cast<u_short>(Port & 0xFFFF)); }

// The whole owner table of Family; false when the system gives none.
bool ReadTable(ULONG Family, std::vector<unsigned char>& Buf) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    DWORD size = static_cast<DWORD>(Buf.size());
    const DWORD rc =
        ::GetExtendedTcpTable(Buf.empty() ? nullptr : Buf.data(), &size, FALSE, Family, TCP_TABLE_OWNER_PID_ALL, 0);
    if (rc == NO_ERROR) return true;
    if (rc != ERROR_INSUFFICIENT_BUFFER) return false;
    // Connections come and go between the two calls.
    Buf.resize(size + 4096);
  }
  return false;
}

// The process owning the connection whose own end is Own and whose other end
// is Remote: nullopt when there is none, 0 when the system lists the
// connection without naming its owner (it does so for connections of
// processes it does not run itself).
std::optional<DWORD> OwnerPid(const TTcpEnd& Own, const TTcpEnd& Remote, bool& Readable) {
  std::vector<unsigned char> buf;
  Readable = false;
  if (IsMapped(Own) && IsMapped(Remote)) {
    if (!ReadTable(AF_INET, buf)) return std::nullopt;
    Readable = true;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buf.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = table->table[i];
      if (row.dwState == MIB_TCP_STATE_TIME_WAIT) continue;
      if (std::memcmp(&row.dwLocalAddr, Own.Addr.data() + 12, 4) != 0 || TablePort(row.dwLocalPort) != Own.Port)
        continue;
      if (std::memcmp(&row.dwRemoteAddr, Remote.Addr.data() + 12, 4) != 0 || TablePort(row.dwRemotePort) != Remote.Port)
        continue;
      return row.dwOwningPid;
    }
    return std::nullopt;
  }
  if (!ReadTable(AF_INET6, buf)) return std::nullopt;
  Readable = true;
  const auto* table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(buf.data());
  for (DWORD i = 0; i < table->dwNumEntries; ++i) {
    const MIB_TCP6ROW_OWNER_PID& row = table->table[i];
    if (row.dwState == MIB_TCP_STATE_TIME_WAIT) continue;
    if (std::memcmp(row.ucLocalAddr, Own.Addr.data(), 16) != 0 || TablePort(row.dwLocalPort) != Own.Port) continue;
    if (std::memcmp(row.ucRemoteAddr, Remote.Addr.data(), 16) != 0 || TablePort(row.dwRemotePort) != Remote.Port)
      continue;
    return row.dwOwningPid;
  }
  return std::nullopt;
}

struct THandleCloser {
  void operator()(HANDLE H) const {
    if (H) ::CloseHandle(H);
  }
};
using THandle = std::unique_ptr<void, THandleCloser>;

// The user of Process's token, copied into Sid; false when it cannot be read.
bool UserSidOf(HANDLE Process, std::vector<unsigned char>& Sid) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(Process, TOKEN_QUERY, &raw)) return false;
  const THandle token(raw);
  DWORD size = 0;
  ::GetTokenInformation(raw, TokenUser, nullptr, 0, &size);
  if (size == 0) return false;
  std::vector<unsigned char> info(size);
  if (!::GetTokenInformation(raw, TokenUser, info.data(), size, &size)) return false;
  const PSID sid = reinterpret_cast<const TOKEN_USER*>(info.data())->User.Sid;
  if (!::IsValidSid(sid)) return false;
  const unsigned char* p = static_cast<const unsigned char*>(sid);
  Sid.assign(p, p + ::GetLengthSid(sid));
  return true;
}

// Whether the table names the owner of a connection at all: a connection
// this process makes to itself is listed with owner 0 where it does not. Where the system
// lists every connection without its owner, each later lookup would read
// the whole table for nothing (and that grows slow with many connections
// open). True when the question cannot be put (no sockets), so the lookups
// go on and decide for themselves.
bool TableNamesOwners() {
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener == INVALID_SOCKET) return true;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  bool names = true;
  SOCKET client = INVALID_SOCKET, accepted = INVALID_SOCKET;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(listener, 1) == 0 &&
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
      (client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) != INVALID_SOCKET &&
      ::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      (accepted = ::accept(listener, nullptr, nullptr)) != INVALID_SOCKET) {
    TTcpEnd ours, theirs;
    bool readable = false;
    if (SocketEnd(accepted, false, ours) && SocketEnd(accepted, true, theirs)) {
      const std::optional<DWORD> pid = OwnerPid(theirs, ours, readable);
      names = !(readable && pid && *pid == 0);
    }
  }
  for (SOCKET s : {accepted, client, listener})
    if (s != INVALID_SOCKET) ::closesocket(s);
  return names;
}

}  // namespace

TPeerOwner PeerOwnerOf(TSocketHandle Sock) {
  static const bool namesOwners = (PlatformSocketsReady(), TableNamesOwners());
  if (!namesOwners) return TPeerOwner::Unknown;
  TTcpEnd ours, theirs;
  if (!SocketEnd(Sock, false, ours) || !SocketEnd(Sock, true, theirs)) return TPeerOwner::Other;
  bool readable = false;
  // The client's connection: its own end is our other end.
  const std::optional<DWORD> pid = OwnerPid(theirs, ours, readable);
  if (!readable) return TPeerOwner::Unknown;
  if (!pid) return TPeerOwner::Other;
  if (*pid == 0) return TPeerOwner::Unknown;
  if (*pid == ::GetCurrentProcessId()) return TPeerOwner::Same;
  static const std::vector<unsigned char> own = [] {
    std::vector<unsigned char> sid;
    UserSidOf(::GetCurrentProcess(), sid);
    return sid;
  }();
  if (own.empty()) return TPeerOwner::Unknown;
  // A process this user may not even look at is another user's.
  const THandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *pid));
  if (!process) return TPeerOwner::Other;
  std::vector<unsigned char> theirsSid;
  if (!UserSidOf(process.get(), theirsSid)) return TPeerOwner::Other;
  return ::EqualSid(const_cast<unsigned char*>(own.data()), theirsSid.data()) ? TPeerOwner::Same : TPeerOwner::Other;
}
