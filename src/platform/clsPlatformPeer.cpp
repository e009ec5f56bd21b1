// clsPlatformPeer, the part every system shares: reading the text of the
// kernel's TCP tables, which a Linux machine offers in /proc/net.
#include "platform/clsPlatformPeer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

// Hex digits as a number; false for anything else or an empty text.
bool ParseHex(std::string_view Text, uint32_t& Value) {
  if (Text.empty() || Text.size() > 8) return false;
  Value = 0;
  for (char c : Text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    Value = Value << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

// A decimal uid; nullopt for anything else or one beyond 32 bits.
std::optional<unsigned> ParseUid(std::string_view Text) {
  if (Text.empty() || Text.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<unsigned>(v);
}

// "0100007F:1F90" (IPv4) or 32 hex digits and a port (IPv6). The kernel
// prints each 32-bit word of the address as a number of this machine, so
// the word's bytes in memory are the address's bytes in order.
bool ParseEnd(std::string_view Text, TTcpEnd& End) {
  const size_t colon = Text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view addr = Text.substr(0, colon);
  uint32_t port = 0;
  if (!ParseHex(Text.substr(colon + 1), port) || port > 0xFFFF) return false;
  End = TTcpEnd{};
  End.Port = port;
  if (addr.size() == 8) {
    uint32_t word = 0;
    if (!ParseHex(addr, word)) return false;
    End.Addr[10] = End.Addr[11] = 0xFF;
    std::memcpy(End.Addr.data() + 12, &word, 4);
    return true;
  }
  if (addr.size() != 32) return false;
  for (size_t i = 0; i < 4; ++i) {
    uint32_t word = 0;
    if (!ParseHex(addr.substr(i * 8, 8), word)) return false;
    std::memcpy(End.Addr.data() + i * 4, &word, 4);
  }
  return true;
}

}  // namespace

std::optional<unsigned> SocketOwnerInTable(std::string_view Table, const TTcpEnd& Own, const TTcpEnd& Remote) {
  size_t pos = 0;
  while (pos < Table.size()) {
    size_t end = Table.find('\n', pos);
    if (end == std::string_view::npos) end = Table.size();
    const std::string_view line = Table.substr(pos, end - pos);
    pos = end + 1;
    // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
    std::string_view field[10];
    size_t n = 0, at = 0;
    while (n < 10) {
      at = line.find_first_not_of(" \t", at);
      if (at == std::string_view::npos) break;
      const size_t stop = std::min(line.find_first_of(" \t", at), line.size());
      field[n++] = line.substr(at, stop - at);
      at = stop;
    }
    if (n < 10) continue;
    TTcpEnd local, remote;
    uint32_t state = 0;
    if (!ParseEnd(field[1], local) || !ParseEnd(field[2], remote) || !ParseHex(field[3], state)) continue;
    if (!(local == Own) || !(remote == Remote)) continue;
    // A socket in TIME_WAIT, or one its program has closed, has no owner
    // left to name (the kernel prints 0 for some): the socket in use with
    // the same two ends may come later in the table.
    constexpr uint32_t TimeWait = 6;
    if (state == TimeWait || field[9] == "0") continue;
    if (const auto uid = ParseUid(field[7])) return uid;
  }
  return std::nullopt;
}
