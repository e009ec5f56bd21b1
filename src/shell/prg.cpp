// prg: text, date, colour and file utilities, message sinks.
#include "shell/prg.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/clsPlatformFile.h"
#include "platform/clsPlatformFolders.h"
#include "platform/clsPlatformText.h"
#include "platform/clsPlatformTime.h"

// ---------------------------------------------------------------------------
// Message sinks
// ---------------------------------------------------------------------------

static std::mutex gSinkMutex;
// Holds the sink last passed to SetInfoSink; while it is empty, ShowInfo writes to stderr instead.
static TInfoSink gInfoSink;
// Holds the sink last passed to SetAskSink; while it is empty, AskYesNo answers No without asking.
static TAskSink gAskSink;

// Replaces the info sink under gSinkMutex. Passing an empty sink brings back the stderr fallback
// of ShowInfo.
void SetInfoSink(TInfoSink sink) {
  std::lock_guard<std::mutex> lock(gSinkMutex);
  gInfoSink = std::move(sink);
}

void SetAskSink(TAskSink sink) {
  std::lock_guard<std::mutex> lock(gSinkMutex);
  gAskSink = std::move(sink);
}

// Copies the sink under the lock and calls it after the lock is released. A sink that itself calls
// SetInfoSink or ShowInfo therefore cannot deadlock, and a slow sink never blocks other threads
// that are setting sinks.
void ShowInfo(const std::string& Msg) {
  TInfoSink sink;
  {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    sink = gInfoSink;
  }
  if (sink) {
    sink(Msg);
    return;
  }
  // Fallback when no sink is set: one line on stderr, the caption first, for example
  // "<InfoCaption>: message".
  std::fprintf(stderr, "%s: %s\n", InfoCaption, Msg.c_str());
}

// Uses the same copy-then-call pattern as ShowInfo, so the question is asked outside gSinkMutex.
bool AskYesNo(const std::string& Msg) {
  TAskSink sink;
  {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    sink = gAskSink;
  }
  // Without someone to ask, the safe answer is No.
  return sink ? sink(Msg) : false;
}

// Does not show anything itself. It throws EInfoAbort carrying Msg, and whoever catches it decides
// how to present the text.
void ShowInfoAndAbort(const std::string& Msg) { throw EInfoAbort(Msg); }

// Only reached while compiling a bad format, where it is the error itself.
void prg_format::Format_string_does_not_match_its_arguments(const char* Why) { throw std::logic_error(Why); }

// ---------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------

static inline char UpChar(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
// Changes only ASCII letters, so every byte of a multi-byte UTF-8 character passes through
// unchanged.
static inline char LowChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Case-insensitive (ASCII only) test of whether f occurs in s at offset i. Callers keep i <=
// s.size(), so the subtraction cannot wrap.
static bool MatchAt(const std::string& s, size_t i, const std::string& f) {
  if (s.size() - i < f.size()) return false;
  for (size_t k = 0; k < f.size(); ++k)
    if (UpChar(s[i + k]) != UpChar(f[k])) return false;
  return true;
}

// Replaces every case-insensitive occurrence, scanning left to right without overlap and without
// rescanning inserted text. Example: ReplaceText("aAa", "aa", "b") matches "aA" at 0, then copies
// "a", giving "ba". An empty Source or an empty Find returns Source unchanged.
std::string ReplaceText(const std::string& Source, const std::string& Find, const std::string& Replacement) {
  if (Source.empty() || Find.empty()) return Source;
  std::string out;
  out.reserve(Source.size());
  size_t i = 0;
  while (i < Source.size()) {
    if (MatchAt(Source, i, Find)) {
      out += Replacement;
      i += Find.size();
    } else {
      out += Source[i++];
    }
  }
  return out;
}

// Doubles each single quote for use inside an SQL string literal: it's becomes it''s. It does not
// add the surrounding quotes; the caller writes them.
std::string QuoteSQL(const std::string& Text) {
  std::string out;
  out.reserve(Text.size() + 2);
  for (char c : Text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string BoolToText(bool B) { return B ? TrueText : FalseText; }

// Leading and trailing blanks and letter case are ignored, so " true " gives true. Any other text
// aborts through ShowFmtAndAbort with the original text in the message.
bool TextToBool(const std::string& Text) {
  std::string t = UpperCase(Trim(Text));
  if (t == TrueText) return true;
  if (t == FalseText) return false;
  ShowFmtAndAbort("不能将'%s'转换为逻辑值", Text);
}

static const char* const kChineseDigits[10] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Accepts only 1 to 99; anything else aborts. Traces: 7 gives 七; 10 gives 十; 15 takes the N < 20
// branch and gives 十五; 20 gives 二十 with no units digit; 37 gives 三十七.
std::string ChineseNumeral(int N) {
  if (N < 1 || N > 99) ShowInfoAndAbort("只能处理小于100，大于0的数字");
  if (N <= 10) return kChineseDigits[N - 1];
  if (N < 20) return std::string("十") + kChineseDigits[N % 10 - 1];
  std::string s = std::string(kChineseDigits[N / 10 - 1]) + "十";
  if (N % 10 != 0) s += kChineseDigits[N % 10 - 1];
  return s;
}

// A separator consumes itself and the character after it, which goes into the next piece whatever
// it is. "a==b" gives "a", "=b". "a=" gives "a" and a piece holding one NUL, because i reaches len
// and '\0' is appended. "=a" gives "", "a". A final empty piece is never added.
TArrString SplitByChar(const std::string& Text, char Sep) {
  TArrString result;
  if (Text.empty()) return result;
  std::string piece;
  const size_t len = Text.size();
  // Callers (the posted-form parser) rely on the character after a separator
  // being taken whatever it is, including the terminating NUL.
  for (size_t i = 0; i < len; ++i) {
    if (Text[i] == Sep) {
      result.push_back(piece);
      piece.clear();
      // Skips to the character after the separator, so that character is appended literally below
      // even if it is another separator.
      ++i;
    }
    piece += (i < len) ? Text[i] : '\0';
  }
  if (!piece.empty()) result.push_back(piece);
  return result;
}

// Unlike ReplaceText, the separator match here is case-sensitive. Empty pieces between separators
// are kept ("a,,b" gives "a", "", "b"), but a trailing empty piece is dropped ("a," gives just
// "a"). An empty Sep returns the whole text as one piece.
TArrString SplitByText(const std::string& Text, const std::string& Sep) {
  TArrString result;
  if (Text.empty()) return result;
  if (Sep.empty()) {
    result.push_back(Text);
    return result;
  }
  std::string piece;
  size_t i = 0;
  while (i < Text.size()) {
    if (Text.compare(i, Sep.size(), Sep) == 0) {
      result.push_back(piece);
      piece.clear();
      i += Sep.size();
    } else {
      piece += Text[i++];
    }
  }
  if (!piece.empty()) result.push_back(piece);
  return result;
}

// Lines are joined with CRLF, and no separator is placed before the first line, so appending to an
// empty text gives just Line.
void AppendLine(std::string& Text, const std::string& Line) {
  if (Text.empty()) Text = Line;
  else
    Text += "\r\n" + Line;
}

// Every byte up to and including space, control characters among them, counts as blank. Bytes of
// 0x80 and above never do, so UTF-8 characters are never trimmed.
static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& Text) {
  size_t b = 0, e = Text.size();
  while (b < e && IsBlank(Text[b])) ++b;
  while (e > b && IsBlank(Text[e - 1])) --e;
  return Text.substr(b, e - b);
}

std::string TrimLeft(const std::string& Text) {
  size_t b = 0;
  while (b < Text.size() && IsBlank(Text[b])) ++b;
  return Text.substr(b);
}

std::string TrimRight(const std::string& Text) {
  size_t e = Text.size();
  while (e > 0 && IsBlank(Text[e - 1])) --e;
  return Text.substr(0, e);
}

std::string UpperCase(const std::string& Text) {
  std::string s = Text;
  for (char& c : s) c = UpChar(c);
  return s;
}

std::string LowerCase(const std::string& Text) {
  std::string s = Text;
  for (char& c : s) c = LowChar(c);
  return s;
}

// Compares byte by byte after ASCII upper-casing, as unsigned values. Where one text is a prefix
// of the other, the shorter sorts first: "abc" against "ABD" gives -1, and "ab" against "AB" gives
// 0.
int CompareText(const std::string& A, const std::string& B) {
  size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(UpChar(A[i]));
    unsigned char b = static_cast<unsigned char>(UpChar(B[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() == B.size()) return 0;
  return A.size() < B.size() ? -1 : 1;
}

// The size test comes first so that texts of different lengths are rejected without a scan.
bool SameText(const std::string& A, const std::string& B) { return A.size() == B.size() && CompareText(A, B) == 0; }

// Case-insensitive search starting at From. It returns npos for an empty Find, and also when From
// is past the last place where Find could fit.
size_t PosText(const std::string& Find, const std::string& Text, size_t From) {
  if (Find.empty()) return std::string::npos;
  for (size_t i = From; i + Find.size() <= Text.size(); ++i)
    if (MatchAt(Text, i, Find)) return i;
  return std::string::npos;
}

// Skips leading spaces only, so a trailing space fails the parse. Accepts a sign and then a hex
// prefix of $, 0x or x. "-$1" gives -1. Decimal "2147483648" fails, while "-2147483648" succeeds.
// A bare sign or prefix with no digits after it fails.
bool TryStrToInt(const std::string& Text, int& Value) {
  size_t i = 0;
  const size_t n = Text.size();
  while (i < n && Text[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (Text[i] == '+' || Text[i] == '-')) {
    neg = Text[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && Text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  } else if (i < n && (Text[i] == 'x' || Text[i] == 'X')) {
    hex = true;
    ++i;
  }
  if (i >= n) return false;
  unsigned long long v = 0;
  for (; i < n; ++i) {
    int d;
    char c = Text[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
    // Stops the accumulation before it can overflow unsigned long long. Any text above eight hex
    // digits or above 4294967295 in decimal is rejected here.
    if (v > 0xFFFFFFFFull) return false;
  }
  long long r;
  if (hex) {
    // Hexadecimal texts cover the whole 32-bit pattern ($FFFFFFFF = -1).
    r = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (neg) r = -r;
    if (r > INT32_MAX || r < INT32_MIN) return false;
  } else {
    r = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (r > INT32_MAX || r < INT32_MIN) return false;
  }
  Value = static_cast<int>(r);
  return true;
}

bool IsInteger(const std::string& Text) {
  int v;
  return TryStrToInt(Text, v);
}

int StrToInt(const std::string& Text) {
  int v;
  if (!TryStrToInt(Text, v)) throw EConvertError("'" + Text + "' is not a valid integer value");
  return v;
}

// Never throws: a text that TryStrToInt rejects yields Default.
int StrToIntDef(const std::string& Text, int Default) {
  int v;
  return TryStrToInt(Text, v) ? v : Default;
}

std::string IntToStr(long long Value) { return std::to_string(Value); }

std::string FloatToStr(double Value) { return Format("%.15g", Value); }

// Blanks around the text are trimmed. One leading '+' is skipped because from_chars does not
// accept it. The decimal point is always '.', whatever the locale. An empty text, or one with
// characters left over after the number, throws.
double StrToFloat(const std::string& Text) {
  std::string t = Trim(Text);
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  double v = 0;
  auto [p, ec] = std::from_chars(b, e, v);
  if (t.empty() || ec != std::errc() || p != e)
    throw EConvertError("'" + Text + "' is not a valid floating point value");
  return v;
}

// ---------------------------------------------------------------------------
// Character sets
// ---------------------------------------------------------------------------

// Length of the UTF-8 sequence at p (1..4), or 0 when it is not valid UTF-8
// (overlong forms, surrogates and values past U+10FFFF are not).
static size_t Utf8SeqLen(const unsigned char* p, size_t avail) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 fall outside this range because they could only start overlong two-byte forms.
  // Any byte from 0xF5 up, and any stray continuation byte (0x80 to 0xBF), ends in the final else.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // below: overlong
    if (c == 0xED) hi = 0x9F;  // above: surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // below: overlong
    if (c == 0xF4) hi = 0x8F;  // above: past U+10FFFF
  } else {
    return 0;
  }
  // Only the second byte has a narrowed range. Bytes three and four just need the 10xxxxxx
  // continuation pattern. Example: E4 B8 AD passes with lo 0x80 and hi 0xBF and returns 3.
  if (avail < n || p[1] < lo || p[1] > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((p[k] & 0xC0) != 0x80) return 0;
  return n;
}

// When the text is invalid and BadOffset is not null, it receives the offset of the first byte
// that does not start a valid sequence. An empty text is valid.
bool IsValidUtf8(const std::string& Text, size_t* BadOffset) {
  const auto* s = reinterpret_cast<const unsigned char*>(Text.data());
  for (size_t i = 0; i < Text.size();) {
    const size_t n = Utf8SeqLen(s + i, Text.size() - i);
    if (n == 0) {
      if (BadOffset) *BadOffset = i;
      return false;
    }
    i += n;
  }
  return true;
}

// Converts through the system's converter; bytes it cannot take are handed
// to onBad, which returns how many input bytes to skip (0 or too many count
// as 1) and appends a replacement.
template <typename OnBad>
static std::string ConvertText(const std::string& Text, const std::string& From, const std::string& To, OnBad onBad) {
  std::string out;
  out.reserve(Text.size() * 2);
  const bool known = PlatformConvertCharset(
      Text, From, To,
      [&onBad](const unsigned char* p, size_t left, std::string& o) {
        const size_t skip = onBad(p, left, o);
        return skip == 0 || skip > left ? size_t(1) : skip;
      },
      out);
  // PlatformConvertCharset returns false for a charset pair it cannot handle. This becomes an
  // EConvertError naming both charsets, rather than an empty result.
  if (!known) throw EConvertError("不支持的字符集：" + From + " -> " + To);
  return out;
}

// Each character that GBK cannot hold becomes a single '?'. The whole UTF-8 sequence is skipped,
// so a three-byte character yields one '?', not three. An invalid byte also yields one '?'.
std::string Utf8ToGbk(const std::string& Utf8) {
  return ConvertText(Utf8, "UTF-8", "GBK", [](const unsigned char* p, size_t avail, std::string& out) {
    out += '?';
    size_t n = Utf8SeqLen(p, avail);
    return n ? n : size_t(1);
  });
}

// Each GBK byte that cannot be converted becomes U+FFFD, and conversion resumes at the next byte.
std::string GbkToUtf8(const std::string& Gbk) {
  return ConvertText(Gbk, "GBK", "UTF-8", [](const unsigned char*, size_t, std::string& out) {
    out += "\xEF\xBF\xBD";
    return size_t(1);
  });
}

// Only when the source is UTF-8 are bad input sequences skipped as whole characters. For any other
// source charset, each bad byte becomes its own '?'.
std::string ConvertCharset(const std::string& Text, const std::string& From, const std::string& To) {
  bool fromUtf8 = SameText(From, "UTF-8") || SameText(From, "UTF8");
  return ConvertText(Text, From, To, [fromUtf8](const unsigned char* p, size_t avail, std::string& out) {
    out += '?';
    if (!fromUtf8) return size_t(1);
    size_t n = Utf8SeqLen(p, avail);
    return n ? n : size_t(1);
  });
}

// Counts the bytes the text would take in GBK. Pure ASCII is returned without conversion. "a中"
// gives 1 + 2 = 3. The handler appends nothing, so each failure is counted only through extra: 2
// for a valid character GBK lacks, 1 for an invalid byte.
size_t GbkLength(const std::string& Utf8) {
  bool ascii = true;
  for (char c : Utf8)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return Utf8.size();
  size_t extra = 0;  // replacements counted here instead of their "?" byte
  std::string gbk = ConvertText(Utf8, "UTF-8", "GBK", [&extra](const unsigned char* p, size_t avail, std::string&) {
    size_t n = Utf8SeqLen(p, avail);
    // A character GBK lacks would still take a
    // double-byte place; a stray byte takes one.
    extra += n ? 2 : 1;
    return n ? n : size_t(1);
  });
  return gbk.size() + extra;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
static long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

static void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is day 0 of TDateTime; 1970-01-01 is day 25569.
static constexpr long long kUnixEpochDays = 25569;

// Gregorian rule: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

// A month outside 1 to 12 yields 0. TryEncodeDate relies on this, since no Day can then pass the
// Day <= 0 test.
int DaysInAMonth(int Year, int Month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return (Month == 2 && IsLeapYear(Year)) ? 29 : days[Month - 1];
}

// Years are limited to 1 through 9999. For the Unix epoch day, DaysFromCivil gives 0, so D = 0 +
// 25569.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& D) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month)) return false;
  D = static_cast<double>(DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) +
                          kUnixEpochDays);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime d;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

// Accepts only in-range parts and returns the fraction of a day. Example: 12:00:00.000 gives
// 43200000 / 86400000 = 0.5.
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999)
    throw EConvertError("Invalid argument to time encode");
  return (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / 86400000.0;
}

// Either encoder throwing makes the whole call throw, so no half-built value is returned.
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec) {
  return EncodeDate(Year, Month, Day) + EncodeTime(Hour, Min, Sec, MSec);
}

// Whole days and milliseconds of the day, rounded to the millisecond.
static void SplitDateTime(TDateTime D, long long& days, long long& ms) {
  // Rounding to whole milliseconds first means a value a hair below midnight, from float error,
  // counts as the next day at 00:00:00.000 and not as 23:59:59.999.
  long long total = std::llround(D * 86400000.0);
  days = total / 86400000;
  ms = total % 86400000;
  // C++ division truncates toward zero, so negative values are shifted to a non-negative time of
  // day. -0.25 gives days 0 and ms -21600000, which becomes day -1 at 64800000 ms, that is 18:00.
  if (ms < 0) {
    ms += 86400000;
    --days;
  }
}

void DecodeDate(TDateTime D, int& Year, int& Month, int& Day) {
  long long days, ms;
  SplitDateTime(D, days, ms);
  CivilFromDays(days - kUnixEpochDays, Year, Month, Day);
}

void DecodeTime(TDateTime D, int& Hour, int& Min, int& Sec, int& MSec) {
  long long days, ms;
  SplitDateTime(D, days, ms);
  Hour = static_cast<int>(ms / 3600000);
  Min = static_cast<int>(ms / 60000 % 60);
  Sec = static_cast<int>(ms / 1000 % 60);
  MSec = static_cast<int>(ms % 1000);
}

void DecodeDateTime(TDateTime D, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec) {
  DecodeDate(D, Year, Month, Day);
  DecodeTime(D, Hour, Min, Sec, MSec);
}

TDateTime Now() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Floors the seconds for times before the epoch, so the millisecond remainder passed below
  // always lies in 0 to 999.
  const std::time_t secs = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  tm t{};
  // A failed conversion to local time returns 0, which is day 0 of TDateTime, rather than
  // throwing.
  if (!PlatformLocalTime(secs, t)) return 0;
  // A leap second (tm_sec 60) is clamped to 59 so that EncodeTime does not throw.
  return EncodeDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, std::min(t.tm_sec, 59),
                        static_cast<int>(ms - static_cast<long long>(secs) * 1000));
}

// Drops the time of day. Dates in this program are non-negative, so floor and truncation agree.
TDateTime Date() { return std::floor(Now()); }

int DayOfWeek(TDateTime D) {
  long long days, ms;
  SplitDateTime(D, days, ms);
  // Day 0 (1899-12-30) was a Saturday.
  long long w = (days + 6) % 7;
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

std::string FormatDateCN(TDateTime D) {
  int y, m, d;
  DecodeDate(D, y, m, d);
  return Format("%04d年%02d月%02d日", y, m, d);
}

std::string FormatDateTimeText(TDateTime D) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(D, y, mo, d, h, mi, s, ms);
  return Format("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

std::string FormatDateText(TDateTime D) {
  int y, m, d;
  DecodeDate(D, y, m, d);
  return Format("%04d-%02d-%02d", y, m, d);
}

// Reads 1..maxDigits decimal digits at i.
static bool ReadNumber(const std::string& s, size_t& i, size_t maxDigits, int& v) {
  size_t start = i;
  v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < maxDigits) v = v * 10 + (s[i++] - '0');
  return i > start && !(i < s.size() && s[i] >= '0' && s[i] <= '9');
}

// Accepts yyyy-m-d with one to four year digits and one or two digits each for month and day. It
// may be followed by one or more spaces and h:n, then optional :s and .z. Blanks around the whole
// text are trimmed. A date alone gives midnight. Invalid calendar dates fail through
// TryEncodeDate.
TDateTime TextToDateTime(const std::string& Text) {
  const std::string s = Trim(Text);
  auto fail = [&Text]() -> TDateTime { throw EConvertError("'" + Text + "' is not a valid date and time"); };
  size_t i = 0;
  int y, m, d;
  if (!ReadNumber(s, i, 4, y) || i >= s.size() || s[i++] != '-') return fail();
  if (!ReadNumber(s, i, 2, m) || i >= s.size() || s[i++] != '-') return fail();
  if (!ReadNumber(s, i, 2, d)) return fail();
  TDateTime result;
  if (!TryEncodeDate(y, m, d, result)) return fail();
  if (i == s.size()) return result;
  if (s[i] != ' ') return fail();
  while (i < s.size() && s[i] == ' ') ++i;
  int h, mi, sec = 0, ms = 0;
  if (!ReadNumber(s, i, 2, h) || i >= s.size() || s[i++] != ':') return fail();
  if (!ReadNumber(s, i, 2, mi)) return fail();
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!ReadNumber(s, i, 2, sec)) return fail();
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (!ReadNumber(s, i, 3, ms)) return fail();
    }
  }
  // Rejects trailing characters and out-of-range time parts here, so the fail lambda's message is
  // thrown instead of EncodeTime's.
  if (i != s.size() || h > 23 || mi > 59 || sec > 59) return fail();
  return result + EncodeTime(h, mi, sec, ms);
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

std::string ColorToHtml(TColor Color) {
  // TColor keeps red in the low byte, then green, then blue, and the output is written as
  // red-green-blue. 0x0080FF gives "FF8000".
  return Format("%02X%02X%02X", Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

// Parses one to two hex digits. An empty piece, which comes from a text too short for all three
// pairs, throws the same kind of message as an integer parse.
static unsigned HexPair(const std::string& piece, const std::string& whole) {
  if (piece.empty()) throw EConvertError("'$' is not a valid integer value");
  unsigned v = 0;
  for (char c : piece) {
    int dgt;
    if (c >= '0' && c <= '9') dgt = c - '0';
    else if (c >= 'a' && c <= 'f')
      dgt = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      dgt = c - 'A' + 10;
    else
      throw EConvertError("'$" + piece + "' is not a valid integer value (" + whole + ")");
    v = v * 16 + static_cast<unsigned>(dgt);
  }
  return v;
}

// Text longer than six characters is taken to carry one leading mark such as '#'. It keeps the six
// characters after it, so "#FF8000" gives r 0xFF, g 0x80, b 0 and returns 0x0080FF, reversing
// ColorToHtml.
TColor HtmlToColor(const std::string& Text) {
  std::string s = Trim(Text);
  if (s.size() > 6) s = s.substr(1, 6);
  auto part = [&s](size_t at) { return at < s.size() ? s.substr(at, 2) : std::string(); };
  unsigned r = HexPair(part(0), Text), g = HexPair(part(2), Text), b = HexPair(part(4), Text);
  return r | (g << 8) | (b << 16);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Every file name of the program is UTF-8, whatever the system's 8-bit code page.
static std::filesystem::path U8Path(const std::string& Name) {
  // Building the path from a u8string makes the bytes be read as UTF-8 rather than in the system's
  // narrow code page.
  return std::filesystem::path(std::u8string(Name.begin(), Name.end()));
}

// Reads the whole file unchanged. A folder is refused even when the stream happens to open on it.
// A missing or unreadable file, and a read error partway through, both throw EInOutError.
std::string LoadFileBytes(const std::string& FileName) {
  std::ifstream f(U8Path(FileName), std::ios::binary);
  if (!f || DirectoryExists(FileName)) throw EInOutError("无法打开文件：" + FileName);
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) throw EInOutError("读取文件失败：" + FileName);
  return ss.str();
}

// Every line break (CRLF, a lone CR or a lone LF) becomes CRLF, and a non-empty file always ends
// with CRLF. "a\nb" gives "a\r\nb\r\n", and "\r\r" gives two empty lines. An empty file yields an
// empty text.
std::string LoadTextFile(const std::string& FileName) {
  const std::string data = LoadFileBytes(FileName);
  std::string out;
  out.reserve(data.size() + data.size() / 16 + 2);
  size_t i = 0;
  while (i < data.size()) {
    size_t e = data.find_first_of("\r\n", i);
    if (e == std::string::npos) {
      out.append(data, i, std::string::npos);
      out += "\r\n";
      break;
    }
    out.append(data, i, e - i);
    out += "\r\n";
    i = (data[e] == '\r' && e + 1 < data.size() && data[e + 1] == '\n') ? e + 2 : e + 1;
  }
  return out;
}

// Writes the bytes exactly, with no line-ending conversion, replacing any existing file.
void SaveTextFile(const std::string& Text, const std::string& FileName) {
  std::ofstream f(U8Path(FileName), std::ios::binary | std::ios::trunc);
  if (!f) throw EInOutError("无法创建文件：" + FileName);
  f.write(Text.data(), static_cast<std::streamsize>(Text.size()));
  // Closing before the check catches errors that only show up when the buffer is flushed.
  f.close();
  if (!f) throw EInOutError("写入文件失败：" + FileName);
}

// The error_code overload keeps a permission or path error from throwing; it simply yields false.
// An empty name is false without touching the file system.
bool FileExists(const std::string& FileName) {
  std::error_code ec;
  return !FileName.empty() && std::filesystem::is_regular_file(U8Path(FileName), ec);
}

bool DirectoryExists(const std::string& Dir) {
  std::error_code ec;
  return !Dir.empty() && std::filesystem::is_directory(U8Path(Dir), ec);
}

// Only '/' is treated as a separator. The result keeps the trailing '/', and a bare name gives an
// empty path.
std::string ExtractFilePath(const std::string& FileName) {
  size_t p = FileName.rfind('/');
  return p == std::string::npos ? std::string() : FileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& FileName) {
  size_t p = FileName.rfind('/');
  return p == std::string::npos ? FileName : FileName.substr(p + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& Dir) {
  if (Dir.empty() || Dir.back() == '/') return Dir;
  return Dir + "/";
}

std::string HomeFolder() { return PlatformHomeFolder(); }

// Only "~" alone and a leading "~/" are expanded. For "~/x", the text after "~/" is appended
// directly to HomeFolder()'s result. Something like "~name" is returned as PlatformTypedPath gave
// it.
std::string ExpandUserPath(const std::string& Text) {
  const std::string path = PlatformTypedPath(Trim(Text));
  if (path == "~") return HomeFolder();
  if (path.rfind("~/", 0) == 0) return HomeFolder() + path.substr(2);
  return path;
}

// Ignores its argument and reports success without registering anything.
bool RegisterComServer(const std::string&) { return true; }
