// Tests of the AppInfo text codec.
#include "shell/uEncrypt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "platform/clsPlatformProcess.h"

TEST(TextCodec, DecodeUndoesEncode) {
  const TTextCodecSettings s = DefaultTextCodecSettings();
  ASSERT_EQ(s.Alphabet.size(), 64u);
  ASSERT_EQ(std::set<char>(s.Alphabet.begin(), s.Alphabet.end()).size(), 64u);
  for (const std::string& text : std::vector<std::string>{"", "a", "ab", "abc", "知行题苑", "Lorvane 2.0",
                                                          "http://example.org/err?x=1", std::string("\0\xff\x01", 3)}) {
    for (uint16_t key : {uint16_t(0), uint16_t(1), s.Key, uint16_t(65535)}) {
      std::string enc = EncodeText(text, key, s);
      EXPECT_EQ(enc.size(), text.empty() ? 0 : (text.size() * 4 + 2) / 3);
      EXPECT_EQ(DecodeText(enc, key, s), text) << text << " key " << key;
    }
  }
  EXPECT_NE(EncodeText("知行题苑", 1, s), EncodeText("知行题苑", 2, s));
  EXPECT_EQ(DecodeAppText(EncodeAppText("知行题苑")), "知行题苑");
}

TEST(TextCodec, DecodingFollowsTheUnpackingRule) {
  TTextCodecSettings s = DefaultTextCodecSettings();
  s.K1 = 0;
  s.K2 = 0;  // R stays 0 after the first byte, so only the key masks byte 1
  // alphabet index i = character s.Alphabet[i]
  auto ch = [&s](int i) { return std::string(1, s.Alphabet[i]); };
  // A group of 4: d1 + d2*64 + d3*4096 + d4*262144, lowest byte first.
  std::string four = ch(1) + ch(2) + ch(3) + ch(4);
  uint32_t v = 1 + 2 * 64 + 3 * 4096 + 4 * 262144;
  std::string want = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF)};
  EXPECT_EQ(DecodeText(four, 0, s), want);
  // A left-over single character gives nothing; a group of 2 gives one byte.
  EXPECT_EQ(DecodeText(four + ch(5), 0, s), want);
  EXPECT_EQ(DecodeText(ch(5) + ch(1), 0, s), std::string(1, char(5 + 64)));
  // The key masks the first byte with its high byte.
  EXPECT_EQ(DecodeText(ch(5) + ch(1), 0x4500, s), std::string(1, char((5 + 64) ^ 0x45)));
}

TEST(TextCodec, EnvironmentOverridesValidValuesOnly) {
  PlatformSetEnv("LORVANE_CODEC_K1", "0x1234");
  PlatformSetEnv("LORVANE_CODEC_KEY", "70000");     // out of range: ignored
  PlatformSetEnv("LORVANE_CODEC_ALPHABET", "abc");  // too short: ignored
  TTextCodecSettings s = TextCodecSettings();
  EXPECT_EQ(s.K1, 0x1234);
  EXPECT_EQ(s.Key, DefaultTextCodecSettings().Key);
  EXPECT_EQ(s.Alphabet, DefaultTextCodecSettings().Alphabet);
  PlatformSetEnv("LORVANE_CODEC_K1", "");
  PlatformSetEnv("LORVANE_CODEC_KEY", "");
  PlatformSetEnv("LORVANE_CODEC_ALPHABET", "");
  EXPECT_EQ(TextCodecSettings().K1, DefaultTextCodecSettings().K1);
}
