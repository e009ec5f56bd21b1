// Tests of the text, date, colour and file utilities.
#include "shell/prg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clsPlatformProcess.h"

using Pieces = std::vector<std::string>;

// After a separator, the next character always starts the next piece, even when it is a second
// separator or the terminating NUL; empty text gives no pieces.
TEST(SplitByChar, KeepsItsQuirks) {
  struct Case {
    std::string text;
    char sep;
    Pieces want;
  } cases[] = {
      {"ID_5_NoChildTable_0_3", '_', {"ID", "5", "NoChildTable", "0", "3"}},
      {"a,b", ',', {"a", "b"}},
      {"a,,b", ',', {"a", ",b"}},                // the character after a separator is always taken
      {"a,", ',', {"a", std::string(1, '\0')}},  // ... even the terminating NUL
      {"Name=", '=', {"Name", std::string(1, '\0')}},
      {",a", ',', {"", "a"}},
      {"", ',', {}},
      {"abc", ',', {"abc"}},
      {"答案=甲", '=', {"答案", "甲"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitByChar(c.text, c.sep), c.want) << c.text;
}

// The separator matches only with the same case, so "<BR>" is not split by "<br>". A trailing
// separator adds no empty piece, while a leading or doubled one does.
TEST(SplitByText, EmptyPiecesInsideButNoneAtTheEnd) {
  struct Case {
    std::string text, sep;
    Pieces want;
  } cases[] = {
      {"a;;b", ";", {"a", "", "b"}},
      {"a;b;", ";", {"a", "b"}},
      {";a", ";", {"", "a"}},
      {"1．A；2．B", "；", {"1．A", "2．B"}},
      {"a<br>b<BR>c", "<br>", {"a", "b<BR>c"}},
      {"", ";", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitByText(c.text, c.sep), c.want) << c.text;
}

// Case-insensitive and non-overlapping: each match is replaced once, and the scan resumes after
// it. For example, "aaa" with "a"→"aa" gives 3×2 = 6 a's, and "aaaa" with "aa"→"b" gives "bb". An
// empty search text leaves the source as it is.
TEST(ReplaceText, CaseInsensitiveEveryOccurrenceWithoutRescanning) {
  struct Case {
    std::string src, find, repl, want;
  } cases[] = {
      {"<link href=\"[LocalPath]css\"><img src=\"[localpath]x\">", "[LocalPath]", "/menu/",
       "<link href=\"/menu/css\"><img src=\"/menu/x\">"},
      {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not scanned again
      {"aaaa", "aa", "b", "bb"},     // non-overlapping, left to right
      {"{ID}-{id}", "{Id}", "7", "7-7"},
      {"试题ABC试题", "试题", "题", "题ABC题"},
      {"", "x", "y", ""},
      {"abc", "", "y", "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplaceText(c.src, c.find, c.repl), c.want) << c.src;
}

TEST(QuoteSQL, DoublesSingleQuotesOnly) {
  EXPECT_EQ(QuoteSQL("it's 中文"), "it''s 中文");
  EXPECT_EQ(QuoteSQL("''"), "''''");
  EXPECT_EQ(QuoteSQL("\"x\""), "\"x\"");
}

// Spaces are trimmed and case is ignored; any other word aborts with EInfoAbort carrying the
// quoted text.
TEST(TextToBool, AcceptsTrimmedAnyCaseAndAbortsOtherwise) {
  EXPECT_TRUE(TextToBool(" true "));
  EXPECT_FALSE(TextToBool("False"));
  EXPECT_EQ(BoolToText(true), "TRUE");
  EXPECT_EQ(BoolToText(false), "FALSE");
  try {
    TextToBool("YES");
    FAIL() << "no abort";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), "不能将'YES'转换为逻辑值");
  }
}

// 10 to 19 start with "十" and have no leading "一"; 0, 100 and negative numbers all abort with the
// same message.
TEST(ChineseNumeral, OneToNinetyNine) {
  struct Case {
    int n;
    const char* want;
  } cases[] = {{1, "一"}, {10, "十"}, {11, "十一"}, {19, "十九"}, {20, "二十"}, {21, "二十一"}, {99, "九十九"}};
  for (const auto& c : cases) EXPECT_EQ(ChineseNumeral(c.n), c.want) << c.n;
  for (int n : {0, 100, -1}) {
    try {
      ChineseNumeral(n);
      ADD_FAILURE() << n;
    } catch (const EInfoAbort& e) {
      EXPECT_EQ(e.Message(), "只能处理小于100，大于0的数字");
    }
  }
}

// The abort is an EInfoAbort that can be caught as EAbort, and what() holds the formatted text;
// "%%" yields a single '%'.
TEST(ShowFmtAndAbort, FormatsAndIsASilentAbort) {
  try {
    ShowFmtAndAbort("软件发生错误：软件信息的记录为%d，%s", 2, std::string("x"));
    FAIL() << "no abort";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "软件发生错误：软件信息的记录为2，x");
    EXPECT_NE(dynamic_cast<const EInfoAbort*>(&e), nullptr);
  }
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%.2f%%", 75.0), "75.00%");
}

// The check that makes a mismatched Format fail to compile, fed a table of
// formats and argument kinds; the run-time form refuses what it refuses.
TEST(Format, ConversionsMustTakeExactlyTheirArguments) {
  using prg_format::TArgKind;
  using K = TArgKind;
  // Fmt is checked against the kinds of the arguments that would be passed; Ok says whether
  // CheckFormat must accept the pair.
  struct Case {
    const char* Fmt;
    std::vector<TArgKind> Kinds;
    bool Ok;
  } cases[] = {
      {"纯文字", {}, true},
      {"100%%", {}, true},
      {"%d题", {K::Int}, true},
      {"%s有%d题，正确率%.2f%%", {K::Text, K::Int, K::Double}, true},
      {"%-8s|%05d|%+.1e|%x|%c", {K::Text, K::Int, K::Double, K::Int, K::Int}, true},
      {"%ld %lld %zu %lu", {K::Long, K::Long, K::Long, K::Long}, true},
      {"%*d %.*s", {K::Int, K::Int, K::Int, K::Text}, true},
      {"%Lf %p %p", {K::LongDouble, K::Pointer, K::Text}, true},
      {"%d", {}, false},                // argument missing
      {"%d", {K::Int, K::Int}, false},  // argument left over
      {"%s", {K::Int}, false},          // a number where text is read
      {"%d", {K::Text}, false},
      {"%d", {K::Long}, false},  // a 64-bit value read as int
      {"%ld", {K::Int}, false},
      {"%f", {K::Int}, false},
      {"%Lf", {K::Double}, false},
      {"%*d", {K::Long, K::Int}, false},
      {"%n", {K::Pointer}, false},
      {"%y", {K::Int}, false},
      {"100%", {}, false},  // ends inside a conversion
  };
  for (const Case& c : cases) {
    // CheckFormat returns nullptr on acceptance, otherwise a reason text, which is printed when a
    // case fails.
    const char* why = prg_format::CheckFormat(c.Fmt, c.Kinds.data(), c.Kinds.size());
    EXPECT_EQ(why == nullptr, c.Ok) << c.Fmt << ": " << (why ? why : "accepted");
  }
  // CheckFormatFor works at compile time, so these checks are static_asserts; an int64_t passed
  // for %d is refused.
  static_assert(prg_format::CheckFormatFor<std::string, int, long long, const char*, double>("%s%d%lld%s%.1f") ==
                nullptr);
  static_assert(prg_format::CheckFormatFor<int64_t>("%d") != nullptr);
  EXPECT_EQ(FormatRuntime(std::string("%s第%d章"), std::string("药理学"), 3), "药理学第3章");
  // The run-time form throws std::invalid_argument on the same kinds of mismatch, including a
  // size_t read by %d.
  EXPECT_THROW(FormatRuntime(std::string("%s第%d章"), 3, 3), std::invalid_argument);
  EXPECT_THROW(FormatRuntime(std::string("%d"), std::size_t{3}), std::invalid_argument);
}

// The sinks are global, so each test sets them back to nullptr. With no ask sink, AskYesNo answers
// No.
TEST(Sinks, ShowInfoAndAskYesNoGoThroughReplaceableSinks) {
  std::string seen;
  SetInfoSink([&seen](const std::string& m) { seen = m; });
  ShowInfo("数据保存成功。");
  EXPECT_EQ(seen, "数据保存成功。");
  SetInfoSink(nullptr);

  EXPECT_FALSE(AskYesNo("是否要退出系统？"));  // nobody to ask: No
  SetAskSink([](const std::string& m) { return m == "是否要退出系统？"; });
  EXPECT_TRUE(AskYesNo("是否要退出系统？"));
  SetAskSink(nullptr);
}

// Lines are joined with CRLF, with none after the last line; an empty line still adds its
// separator, which gives the doubled CRLF.
TEST(AppendLine, JoinsWithCrLf) {
  std::string t;
  AppendLine(t, "a");
  AppendLine(t, "");
  AppendLine(t, "b");
  EXPECT_EQ(t, "a\r\n\r\nb");
}

// Leading spaces are accepted but trailing ones are not, and '$' marks hex. The range is int32:
// 2147483648 fails while INT32_MIN passes, and a full-width digit is refused. TryStrToInt is
// checked only for accepted texts.
TEST(IsInteger, Int32DecimalOrDollarHex) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"12", true, 12},         {"-7", true, -7},
               {"+3", true, 3},          {"$1F", true, 31},
               {"  5", true, 5},         {"2147483647", true, 2147483647},
               {"2147483648", false, 0}, {"-2147483648", true, INT32_MIN},
               {"", false, 0},           {"5 ", false, 0},
               {"1.5", false, 0},        {"abc", false, 0},
               {"$", false, 0},          {"１", false, 0}};
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(IsInteger(c.text), c.ok) << c.text;
    if (c.ok) {
      ASSERT_TRUE(TryStrToInt(c.text, v));
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_THROW(StrToInt("x"), EConvertError);
}

TEST(Dates, FormatsAndParsesBothForms) {
  // Dates are day counts with day 0 at 1899-12-30, so 2000-01-01 is day 36526.
  TDateTime d = EncodeDateTime(2024, 3, 5, 8, 7, 9);
  EXPECT_EQ(FormatDateTimeText(d), "2024-03-05 08:07:09");
  EXPECT_EQ(FormatDateText(d), "2024-03-05");
  EXPECT_EQ(FormatDateCN(d), "2024年03月05日");
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);

  // Parsing accepts month and day without zero padding and a time without seconds; slashes,
  // impossible dates, hour 25 and trailing text throw EConvertError.
  EXPECT_DOUBLE_EQ(TextToDateTime("2024-3-5"), EncodeDate(2024, 3, 5));
  EXPECT_NEAR(TextToDateTime("2024-03-05 08:07:09"), d, 1e-9);
  EXPECT_NEAR(TextToDateTime("2024-12-31 23:59"), EncodeDateTime(2024, 12, 31, 23, 59, 0), 1e-9);
  for (const char* bad : {"", "2024/03/05", "2024-02-30", "2024-03-05 25:00:00", "2024-03-05x", "abc"})
    EXPECT_THROW(TextToDateTime(bad), EConvertError) << bad;

  // Round trip of stored moments, also near midnight.
  for (TDateTime t : {EncodeDateTime(2023, 12, 31, 23, 59, 59), EncodeDateTime(1999, 1, 1, 0, 0, 0)})
    EXPECT_EQ(FormatDateTimeText(TextToDateTime(FormatDateTimeText(t))), FormatDateTimeText(t));
  // The expected 3 for a Tuesday shows the week is counted from Sunday as 1.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3);  // a Tuesday
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
}

TEST(Colors, HtmlToColorAndBack) {
  // Red goes in the lowest byte: "00ff80" has R=00, G=FF, B=80 and gives 0x80FF00. A leading '#'
  // and surrounding spaces are accepted; a non-hex digit or only four digits throw.
  EXPECT_EQ(HtmlToColor("#FF0000"), 0x0000FFu);  // red in the lowest byte
  EXPECT_EQ(HtmlToColor(" 00ff80 "), 0x80FF00u);
  EXPECT_EQ(ColorToHtml(0x80FF00), "00FF80");
  EXPECT_EQ(ColorToHtml(HtmlToColor("#F8FCFF")), "F8FCFF");
  EXPECT_THROW(HtmlToColor("#GG0000"), EConvertError);
  EXPECT_THROW(HtmlToColor("FF00"), EConvertError);
}

// ASCII counts as 1 byte, and Chinese characters and full-width punctuation count as 2. A
// character outside GBK is also counted as 2.
TEST(GbkLength, CountsGbkBytes) {
  EXPECT_EQ(GbkLength("abc"), 3u);
  EXPECT_EQ(GbkLength("中文a"), 5u);
  EXPECT_EQ(GbkLength("．；"), 4u);
  EXPECT_EQ(GbkLength("😀"), 2u);  // not in GBK: counted as a double-byte place
  EXPECT_EQ(Utf8ToGbk("中"), "\xD6\xD0");
  EXPECT_EQ(GbkToUtf8("\xD6\xD0"), "中");
}

TEST(IsValidUtf8, StrictByTheStandard) {
  struct Case {
    std::string text;
    bool valid;
    size_t bad;
  };
  const Case cases[] = {
      {"", true, 0},
      {"abc 中文 😀", true, 0},
      {"\xF4\x8F\xBF\xBF", true, 0},   // U+10FFFF, the last
      {"ab\xC0\xAF", false, 2},        // overlong "/"
      {"\xE0\x80\xAF", false, 0},      // overlong, three bytes
      {"\xF0\x80\x80\xAF", false, 0},  // overlong, four bytes
      {"x\xED\xA0\x80", false, 1},     // a surrogate
      {"\xF4\x90\x80\x80", false, 0},  // past U+10FFFF
      {"中\xE4\xB8", false, 3},        // cut off at the end
      {"\x80", false, 0},              // a stray continuation byte
      {"a\xFF", false, 1},
  };
  // bad starts at 999 so that an offset left unset shows up. The offset is that of the first byte
  // of the bad sequence: in "中\xE4\xB8" it is 3, because "中" takes three bytes.
  for (const Case& c : cases) {
    size_t bad = 999;
    EXPECT_EQ(IsValidUtf8(c.text, &bad), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(bad, c.bad) << c.text;
    }
  }
}

class TextFileTest : public ::testing::Test {
 protected:
  // The process id in the name keeps concurrent runs apart, and TearDown removes the file.
  std::string path =
      (std::filesystem::temp_directory_path() / ("prgtest_" + std::to_string(PlatformProcessId()) + ".txt")).string();
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(TextFileTest, EveryLineEndsWithCrLf) {
  struct Case {
    std::string content, want;
  } cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"中文\n", "中文\r\n"},
  };
  // The same file is saved over for each case, so every load sees only that case's content.
  for (const auto& c : cases) {
    SaveTextFile(c.content, path);
    EXPECT_EQ(LoadTextFile(path), c.want);
  }
  std::remove(path.c_str());
  // After the file is removed, loading it throws EInOutError.
  EXPECT_THROW(LoadTextFile(path), EInOutError);
}
