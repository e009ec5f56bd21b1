// clsPlatformPeer on Linux: the kernel lists every TCP socket with its owner
// in /proc/net/tcp and /proc/net/tcp6.
#include "platform/clsPlatformPeer.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The whole text of a file of /proc; false when it cannot be opened.
bool ReadProcFile(const char* Path, std::string& Text) {
  std::ifstream in(Path);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  Text = s.str();
  return true;
}

}  // namespace

TPeerOwner PeerOwnerOf(TSocketHandle Sock) {
  TTcpEnd ours, theirs;
  if (!SocketEnd(Sock, false, ours) || !SocketEnd(Sock, true, theirs)) return TPeerOwner::Other;
  bool readable = false;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::string text;
    if (!ReadProcFile(table, text)) continue;
    readable = true;
    // The client's socket: its own end is our other end.
    if (const auto uid = SocketOwnerInTable(text, theirs, ours))
      return *uid == ::geteuid() ? TPeerOwner::Same : TPeerOwner::Other;
  }
  return readable ? TPeerOwner::Other : TPeerOwner::Unknown;
}
