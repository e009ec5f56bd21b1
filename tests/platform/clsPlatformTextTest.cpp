// Tests of charset conversion by the system: texts that convert, bytes
// handed to the handler where they do not, and charsets the system lacks.
#include "platform/clsPlatformText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TConvertCase {
  const char* Name;
  const char* From;
  const char* To;
  std::string Text;
  std::string Out;            // with every bad piece as "?" and skipped by one byte
  std::vector<size_t> BadAt;  // offsets the handler was called at
};

void PrintTo(const TConvertCase& c, std::ostream* os) { *os << c.Name; }

class PlatformConvertCharsetTest : public ::testing::TestWithParam<TConvertCase> {};

TEST_P(PlatformConvertCharsetTest, ConvertsAndHandsOverWhatItCannot) {
  const TConvertCase& c = GetParam();
  std::vector<size_t> badAt;
  std::string out;
  const auto* start = reinterpret_cast<const unsigned char*>(c.Text.data());
  ASSERT_TRUE(PlatformConvertCharset(
      c.Text, c.From, c.To,
      [&](const unsigned char* Bad, size_t Left, std::string& Out) {
        EXPECT_EQ(static_cast<size_t>(Bad - start) + Left, c.Text.size());
        badAt.push_back(static_cast<size_t>(Bad - start));
        Out += '?';
        return size_t(1);
      },
      out));
  EXPECT_EQ(out, c.Out);
  EXPECT_EQ(badAt, c.BadAt);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlatformConvertCharsetTest,
    ::testing::Values(
        // "题型€": code page 936 has "€" as the one byte 0x80, both ways.
        TConvertCase{"Utf8ToGbk", "UTF-8", "GBK", "题型€", "\xCC\xE2\xD0\xCD\x80", {}},
        TConvertCase{"GbkToUtf8", "GBK", "UTF-8", "\xCC\xE2\xD0\xCD\x80", "题型€", {}},
        TConvertCase{"Gb2312LabelIsGbk", "gb2312", "utf-8", "\xBA\xF4\xCE\xFC", "呼吸", {}},
        // 0x81 needs a second byte of 0x40..0xFE; 0xFF starts nothing; 0xCC is cut off.
        TConvertCase{"BadGbkBytes", "GBK", "UTF-8", "a\x81 b\xFF\xCC", "a? b??", {1, 4, 5}},
        // U+20000 has four bytes in GB18030 and no place in GBK.
        TConvertCase{"Gb18030FourBytes", "GB18030", "UTF-8", "\x95\x32\x82\x36", "\xF0\xA0\x80\x80", {}},
        TConvertCase{"Utf8ToGbkOfACharacterItLacks", "UTF-8", "GBK", "x\xF0\xA0\x80\x80y", "x????y", {1, 2, 3, 4}},
        TConvertCase{"BadUtf8", "UTF-8", "UTF-16LE", "a\xC3(", std::string("a\0?(\0", 5), {1}},
        TConvertCase{"Big5", "BIG5", "UTF-8", "\xA4\xA4\xA4\xE5", "中文", {}},
        TConvertCase{"Utf16BigEndian", "UTF-8", "UTF-16BE", "中a", std::string("\x4E\x2D\0a", 4), {}},
        TConvertCase{"Windows1252", "UTF-8", "WINDOWS-1252", "café", "caf\xE9", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PlatformConvertCharsetTest, TheHandlerSkipsAWholeCharacterOrStops) {
  // "😀" has no place in GBK; the handler skips its four bytes.
  std::string out;
  ASSERT_TRUE(PlatformConvertCharset(
      "a😀b", "UTF-8", "GBK",
      [](const unsigned char*, size_t, std::string& Out) {
        Out += "&#128512;";
        return size_t(4);
      },
      out));
  EXPECT_EQ(out, "a&#128512;b");

  // A handler returning 0 ends the conversion with what was converted.
  out.clear();
  ASSERT_TRUE(PlatformConvertCharset(
      "ab\xFF"
      "cd",
      "GBK", "UTF-8", [](const unsigned char*, size_t, std::string&) { return size_t(0); }, out));
  EXPECT_EQ(out, "ab");
}

TEST(PlatformConvertCharsetTest, AnUnknownCharsetFailsAndLeavesTheOutputAlone) {
  std::string out = "kept";
  const TBadBytesHandler none = [](const unsigned char*, size_t, std::string&) { return size_t(1); };
  EXPECT_FALSE(PlatformConvertCharset("abc", "NO-SUCH-CHARSET", "UTF-8", none, out));
  EXPECT_FALSE(PlatformConvertCharset("abc", "UTF-8", "NO-SUCH-CHARSET", none, out));
  EXPECT_EQ(out, "kept");
  EXPECT_FALSE(PlatformKnowsCharset("NO-SUCH-CHARSET"));
  EXPECT_TRUE(PlatformKnowsCharset("GB18030"));
  EXPECT_TRUE(PlatformKnowsCharset("utf-8"));
}

}  // namespace
