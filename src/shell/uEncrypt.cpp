// uEncrypt: the text codec of the stored application information.
#include "shell/uEncrypt.h"

#include <cstdio>
#include <cstdlib>
#include <set>

namespace {
// Built-in defaults. A build that must read an existing bank overrides them
// through the environment instead of changing the code.
constexpr const char* kDefaultAlphabet = "kR7vN2qXbT9mWc4ZyH0gLs5FdJ8pAe3UxK1oVi6QrBn_MtYhGzP-lEfuSjCDwaIO";
constexpr uint16_t kDefaultK1 = 40503;
constexpr uint16_t kDefaultK2 = 27361;
constexpr uint16_t kDefaultKey = 19937;

// Reads with base 0, so "0x10" gives 16 and a leading "0" reads octal ("010" gives 8); an empty
// text, trailing characters, a value above 65535 or a leading '-' is refused.
bool ParseU16(const char* text, uint16_t& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text, &end, 0);
  if (*end != '\0' || v > 65535 || text[0] == '-') return false;
  out = static_cast<uint16_t>(v);
  return true;
}

// An unset variable and a refused value both leave the field as it was; only the refused value
// prints a message.
void OverrideU16(const char* name, uint16_t& field) {
  const char* v = std::getenv(name);
  if (!v) return;
  uint16_t parsed;
  if (ParseU16(v, parsed)) field = parsed;
  else
    std::fprintf(stderr, "%s: not a number 0..65535, ignored\n", name);
}
}  // namespace

TTextCodecSettings DefaultTextCodecSettings() {
  return TTextCodecSettings{kDefaultAlphabet, kDefaultK1, kDefaultK2, kDefaultKey};
}

// Starts from the defaults on every call. The alphabet is replaced only when it has exactly 64
// bytes and the set of them also holds 64, so no byte repeats.
TTextCodecSettings TextCodecSettings() {
  TTextCodecSettings s = DefaultTextCodecSettings();
  if (const char* a = std::getenv("LORVANE_CODEC_ALPHABET")) {
    std::string alpha(a);
    std::set<char> distinct(alpha.begin(), alpha.end());
    if (alpha.size() == 64 && distinct.size() == 64) s.Alphabet = alpha;
    else
      std::fprintf(stderr, "LORVANE_CODEC_ALPHABET: needs 64 distinct characters, ignored\n");
  }
  OverrideU16("LORVANE_CODEC_K1", s.K1);
  OverrideU16("LORVANE_CODEC_K2", s.K2);
  OverrideU16("LORVANE_CODEC_KEY", s.Key);
  return s;
}

std::string DecodeText(const std::string& Text, uint16_t Key, const TTextCodecSettings& S) {
  // Characters outside the alphabet map to 0, as in a zero-filled table.
  uint8_t table[256] = {};
  // Built on each call from at most 64 alphabet bytes; alphabet position i becomes the 6-bit value
  // i.
  for (size_t i = 0; i < S.Alphabet.size() && i < 64; ++i)
    table[static_cast<unsigned char>(S.Alphabet[i])] = static_cast<uint8_t>(i);

  std::string packed;
  packed.reserve(Text.size() * 3 / 4 + 1);
  for (size_t g = 0; g < Text.size(); g += 4) {
    size_t n = std::min<size_t>(4, Text.size() - g);
    // A final group of n characters (2 or 3) yields n-1 bytes, so 6 characters give 3 + 1 = 4
    // bytes.
    if (n < 2) break;  // a single left-over character gives nothing
    uint32_t v = 0;
    // Character k of the group fills bits 6k..6k+5, the reverse of the packing in EncodeText.
    for (size_t k = 0; k < n; ++k)
      v |= static_cast<uint32_t>(table[static_cast<unsigned char>(Text[g + k])]) << (6 * k);
    for (size_t k = 0; k + 1 < n; ++k) packed += static_cast<char>((v >> (8 * k)) & 0xFF);
  }

  std::string out;
  out.reserve(packed.size());
  uint16_t r = Key;
  for (char ch : packed) {
    uint8_t c = static_cast<uint8_t>(ch);
    out += static_cast<char>(c ^ (r >> 8));
    // The key advances from the stored masked byte c, as EncodeText does, so both sides run
    // through the same sequence of r. The arithmetic wraps modulo 65536.
    r = static_cast<uint16_t>(S.K1 - static_cast<uint16_t>(r + c) * S.K2);
  }
  return out;
}

std::string EncodeText(const std::string& Text, uint16_t Key, const TTextCodecSettings& S) {
  std::string masked;
  masked.reserve(Text.size());
  uint16_t r = Key;
  for (char ch : Text) {
    uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ (r >> 8));
    masked += static_cast<char>(c);
    // c is the masked byte here, matching the c that DecodeText reads.
    r = static_cast<uint16_t>(S.K1 - static_cast<uint16_t>(r + c) * S.K2);
  }

  std::string out;
  out.reserve(masked.size() * 4 / 3 + 4);
  for (size_t g = 0; g < masked.size(); g += 3) {
    size_t n = std::min<size_t>(3, masked.size() - g);
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(masked[g + k])) << (8 * k);
    // n bytes need n+1 characters: 1 byte (8 bits) takes 2, 2 bytes take 3, and 3 bytes (24 bits)
    // take 4. The bits above 8n are zero.
    for (size_t k = 0; k < n + 1; ++k) out += S.Alphabet[(v >> (6 * k)) & 63];
  }
  return out;
}

// Reads the environment anew on each call.
std::string DecodeText(const std::string& Text, uint16_t Key) { return DecodeText(Text, Key, TextCodecSettings()); }

std::string EncodeText(const std::string& Text, uint16_t Key) { return EncodeText(Text, Key, TextCodecSettings()); }

std::string DecodeAppText(const std::string& Text) {
  // Reads the settings once and uses the same copy for both the key and the codec.
  TTextCodecSettings s = TextCodecSettings();
  return DecodeText(Text, s.Key, s);
}

std::string EncodeAppText(const std::string& Text) {
  TTextCodecSettings s = TextCodecSettings();
  return EncodeText(Text, s.Key, s);
}
