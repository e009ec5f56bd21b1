// uEncrypt: the text decoder of the AppInfo values, and its
// inverse for the bank tool. Texts are byte strings (UTF-8 in this program).
#pragma once

#include <cstdint>
#include <string>

// The settings of the codec: a 64-character alphabet (its order is the
// program's own), the two 16-bit constants K1, K2 and the fixed 16-bit key.
struct TTextCodecSettings {
  std::string Alphabet;  // 64 distinct bytes
  uint16_t K1 = 0;
  uint16_t K2 = 0;
  uint16_t Key = 0;
};

// The built-in defaults.
TTextCodecSettings DefaultTextCodecSettings();
// The defaults overridden by the environment variables LORVANE_CODEC_ALPHABET
// (64 distinct characters), LORVANE_CODEC_K1, LORVANE_CODEC_K2 and
// LORVANE_CODEC_KEY (decimal, or hex with "0x"; 0..65535) when set. An invalid
// value is ignored with a message on stderr. Read on every call.
TTextCodecSettings TextCodecSettings();

// DecodeText: unpack groups of 4 characters through the
// alphabet (a character not in the alphabet maps to 0), then unmask with the
// running key R <- K1 - (R + c) * K2 (16-bit).
std::string DecodeText(const std::string& Text, uint16_t Key, const TTextCodecSettings& S);
std::string DecodeText(const std::string& Text, uint16_t Key);  // TextCodecSettings()
// The inverse: DecodeText(EncodeText(t, k, s), k, s) == t for every byte string.
std::string EncodeText(const std::string& Text, uint16_t Key, const TTextCodecSettings& S);
std::string EncodeText(const std::string& Text, uint16_t Key);  // TextCodecSettings()

// With TextCodecSettings() and its Key: how AppInfo values are stored.
std::string DecodeAppText(const std::string& Text);
std::string EncodeAppText(const std::string& Text);
