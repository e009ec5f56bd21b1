// prg: text, date and template utilities, message boxes and the
// silent abort. Every text inside the program is UTF-8; GBK appears only
// where a count or a file is defined in its bytes (Utf8ToGbk, GbkLength).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "shell/dtTest.h"

// ---------------------------------------------------------------------------
// Exceptions of the runtime
// ---------------------------------------------------------------------------

// The silent abort: ends the current user action; the top level swallows it
// without a message.
class EAbort : public std::exception {
 public:
  EAbort() = default;
  const char* what() const noexcept override { return "Operation aborted"; }
};

// The silent abort of ShowInfoAndAbort/ShowFmtAndAbort (and every check that
// shows a box and aborts): carries the message of the box, so that the web
// layer can show it ("提示", OK) before it swallows the abort.
class EInfoAbort : public EAbort {
 public:
  explicit EInfoAbort(std::string msg) : msg_(std::move(msg)) {}
  const char* what() const noexcept override { return msg_.c_str(); }
  const std::string& Message() const noexcept { return msg_; }

 private:
  std::string msg_;
};

// A text that is not the number, date or colour it should be (StrToInt,
// TextToDateTime, HtmlToColor ...); its message names the text.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be read or written (LoadTextFile, SaveTextFile ...);
// its message names the file and the cause.
class EInOutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// printf-style formatting: Format("%s有%d题", text, n). std::string arguments
// may be passed directly (they are given to snprintf as const char*).
//
// The format is checked against the arguments while compiling: a conversion
// whose type does not match its argument, a missing or extra argument, or %n
// makes the call fail to compile (the error names
// Format_string_does_not_match_its_arguments). Formats known only at run time
// go through FormatRuntime, which makes the same check before formatting.
// ---------------------------------------------------------------------------

namespace prg_format {

/// What a printf conversion takes, after the argument has been passed on:
/// integers up to int's size travel as int, wider ones as long.
enum class TArgKind : unsigned char { Int, Long, Double, LongDouble, Text, Pointer };

template <typename T>
inline constexpr bool AlwaysFalse = false;

template <typename T>
constexpr TArgKind KindOf() {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    return TArgKind::Text;
  } else if constexpr (std::is_enum_v<D>) {
    return TArgKind::Int;
  } else if constexpr (std::is_integral_v<D>) {
    return sizeof(D) <= sizeof(int) ? TArgKind::Int : TArgKind::Long;
  } else if constexpr (std::is_same_v<D, long double>) {
    return TArgKind::LongDouble;
  } else if constexpr (std::is_floating_point_v<D>) {
    return TArgKind::Double;
  } else if constexpr (std::is_pointer_v<D>) {
    return TArgKind::Pointer;
  } else {
    static_assert(AlwaysFalse<T>, "Format takes numbers, C strings and std::string");
    return TArgKind::Int;
  }
}

/// Checks that the conversions of Fmt take exactly the arguments Kinds[0..Count),
/// in order ("*" widths and precisions take an int). Returns nullptr when they
/// do, otherwise why not. Usable both while compiling and at run time.
constexpr const char* CheckFormat(const char* Fmt, const TArgKind* Kinds, std::size_t Count) {
  std::size_t used = 0;
  auto take = [&](bool ok) -> const char* {
    if (used >= Count) return "the format has more conversions than arguments";
    if (!ok) return "a conversion does not match the type of its argument";
    ++used;
    return nullptr;
  };
  for (const char* p = Fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'') ++p;
    if (*p == '*') {
      if (const char* why = take(used < Count && Kinds[used] == TArgKind::Int)) return why;
      ++p;
    }
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        if (const char* why = take(used < Count && Kinds[used] == TArgKind::Int)) return why;
        ++p;
      }
      while (*p >= '0' && *p <= '9') ++p;
    }
    int wide = 0;  // 0: none or h/hh, 1: l/ll/z/j/t, 2: L
    if (*p == 'h') {
      ++p;
      if (*p == 'h') ++p;
    } else if (*p == 'l' || *p == 'z' || *p == 'j' || *p == 't') {
      wide = 1;
      if (p[0] == 'l' && p[1] == 'l') ++p;
      ++p;
    } else if (*p == 'L') {
      wide = 2;
      ++p;
    }
    if (used < Count && *p == '\0') return "the format ends inside a conversion";
    const TArgKind k = used < Count ? Kinds[used] : TArgKind::Int;
    const char* why = nullptr;
    switch (*p) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
      case 'c': why = take(wide == 2 ? false : k == (wide == 1 ? TArgKind::Long : TArgKind::Int)); break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': why = take(k == (wide == 2 ? TArgKind::LongDouble : TArgKind::Double)); break;
      case 's': why = take(wide == 0 && k == TArgKind::Text); break;
      case 'p': why = take(wide == 0 && (k == TArgKind::Pointer || k == TArgKind::Text)); break;
      case 'n': return "%n is never allowed";
      case '\0': return "the format ends inside a conversion";
      default: return "the format has an unknown conversion";
    }
    if (why) return why;
  }
  return used == Count ? nullptr : "the format has fewer conversions than arguments";
}

template <typename... Args>
constexpr const char* CheckFormatFor(const char* Fmt) {
  if constexpr (sizeof...(Args) == 0) {
    return CheckFormat(Fmt, nullptr, 0);
  } else {
    constexpr TArgKind kinds[] = {KindOf<Args>()...};
    return CheckFormat(Fmt, kinds, sizeof...(Args));
  }
}

// Not constexpr on purpose: calling it while compiling is the error a bad
// format produces, and its name is what the compiler shows.
void Format_string_does_not_match_its_arguments(const char* Why);

/// A format whose conversions were checked, while compiling, against Args.
template <typename... Args>
struct TFormatString {
  const char* Text;
  template <typename S>
  requires std::is_convertible_v<const S&, const char*>
  consteval TFormatString(const S& s) : Text(s) {
    if (const char* why = CheckFormatFor<Args...>(Text)) Format_string_does_not_match_its_arguments(why);
  }
};

template <typename T>
decltype(auto) PassArg(const T& v) {
  if constexpr (std::is_same_v<std::decay_t<T>, std::string>) {
    return v.c_str();
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<int>(v);
  } else {
    return (v);
  }
}

template <typename... Args>
std::string FormatChecked(const char* fmt, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    // No arguments: still interpret "%%" the printf way.
    std::string out;
    for (const char* p = fmt; *p; ++p) {
      if (p[0] == '%' && p[1] == '%') ++p;
      out += *p;
    }
    return out;
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(nullptr, 0, fmt, PassArg(args)...);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt, PassArg(args)...);
#pragma GCC diagnostic pop
    out.resize(static_cast<size_t>(n));
    return out;
  }
}

}  // namespace prg_format

template <typename... Args>
std::string Format(prg_format::TFormatString<std::type_identity_t<Args>...> fmt, const Args&... args) {
  return prg_format::FormatChecked(fmt.Text, args...);
}

/// Formats with a format known only at run time (a caller's parameter, a
/// table of cases). Throws std::invalid_argument, naming the format, when its
/// conversions do not take exactly these arguments; nothing is formatted then.
template <typename... Args>
std::string FormatRuntime(const std::string& fmt, const Args&... args) {
  if (const char* why = prg_format::CheckFormatFor<Args...>(fmt.c_str()))
    throw std::invalid_argument("Format \"" + fmt + "\": " + why);
  return prg_format::FormatChecked(fmt.c_str(), args...);
}

// ---------------------------------------------------------------------------
// Message boxes (caption "提示"). The sinks are process-wide and replaceable:
// the default info sink prints the message to stderr, the default question
// sink answers No. Passing an empty function restores the default.
// ---------------------------------------------------------------------------

using TInfoSink = std::function<void(const std::string&)>;
using TAskSink = std::function<bool(const std::string&)>;

void SetInfoSink(TInfoSink sink);
void SetAskSink(TAskSink sink);

constexpr const char* InfoCaption = "提示";
/// The program's own title, which its plain message boxes carry as their
/// caption on every page alike (the window titles add the bank's name).
constexpr const char* ApplicationTitle = "知行题苑";

void ShowInfo(const std::string& Msg);
// True when the answer is Yes.
bool AskYesNo(const std::string& Msg);
// Does not return: throws EInfoAbort(Msg). The box is shown by whoever
// catches it (the web layer); the info sink is NOT called.
[[noreturn]] void ShowInfoAndAbort(const std::string& Msg);

template <typename... Args>
[[noreturn]] void ShowFmtAndAbort(prg_format::TFormatString<std::type_identity_t<Args>...> Fmt, const Args&... args) {
  ShowInfoAndAbort(prg_format::FormatChecked(Fmt.Text, args...));
}

// ---------------------------------------------------------------------------
// Text and conversion routines
// ---------------------------------------------------------------------------

// Replaces every occurrence of Find, left to right, non-overlapping, without
// re-scanning inserted text; ASCII letters compared case-insensitively, bytes
// above 127 compared as they are. Empty Find gives Source unchanged.
std::string ReplaceText(const std::string& Source, const std::string& Find, const std::string& Replacement);
// Doubles every single quote; the result goes between single quotes in SQL
// (this function does not add them).
std::string QuoteSQL(const std::string& Text);
std::string BoolToText(bool B);  // "TRUE" / "FALSE"
// Upper-cases and trims; "TRUE"/"FALSE"; else ShowFmtAndAbort("不能将'%s'转换为逻辑值").
bool TextToBool(const std::string& Text);
// 1..99 as Chinese numerals; else ShowInfoAndAbort("只能处理小于100，大于0的数字").
std::string ChineseNumeral(int N);
// With these quirks, which callers rely on: "a,b" -> a|b; "a,,b" -> a|",b"; "a," -> a|"\0"
// (a one-byte string holding NUL); ",a" -> ""|a; "" -> none.
TArrString SplitByChar(const std::string& Text, char Sep);
// "a;;b" at ";" -> a|""|b; a trailing separator adds no empty piece.
TArrString SplitByText(const std::string& Text, const std::string& Sep);
// Text <- Line when Text is empty, else Text + CR LF + Line.
void AppendLine(std::string& Text, const std::string& Line);
// Whole text is a 32-bit integer: leading blanks, optional sign, then
// decimal digits, or hex digits after "$" (also "0x"/"x"; up to 8 digits,
// $FFFFFFFF = -1). Nothing may follow the digits.
bool IsInteger(const std::string& Text);

// Text helpers used across the program; "blank" is any byte <= ' ', and
// case rules touch ASCII letters only, so Chinese text passes unchanged.
std::string Trim(const std::string& Text);  // removes bytes <= ' ' at both ends
std::string TrimLeft(const std::string& Text);
std::string TrimRight(const std::string& Text);
std::string UpperCase(const std::string& Text);               // ASCII letters only
std::string LowerCase(const std::string& Text);               // ASCII letters only
bool SameText(const std::string& A, const std::string& B);    // ASCII case-insensitive
int CompareText(const std::string& A, const std::string& B);  // <0, 0, >0
// Position (0-based) of Find in Text ignoring ASCII case, std::string::npos if none.
size_t PosText(const std::string& Find, const std::string& Text, size_t From = 0);
bool TryStrToInt(const std::string& Text, int& Value);  // as IsInteger
int StrToInt(const std::string& Text);                  // EConvertError "'%s' is not a valid integer value"
int StrToIntDef(const std::string& Text, int Default);
std::string IntToStr(long long Value);
// Shortest general decimal form of a double (up to 15 significant digits): 6, 4.5.
std::string FloatToStr(double Value);
// Parses a decimal number ("4.5", " 6 "); EConvertError when it does not parse.
double StrToFloat(const std::string& Text);

// ---------------------------------------------------------------------------
// Character sets
// ---------------------------------------------------------------------------

// Number of bytes the UTF-8 text has in GBK (code page 936): ASCII counts
// 1, a Chinese character 2. A character GBK cannot hold counts 2 (as a
// replacement character would); invalid UTF-8 bytes count 1 each.
size_t GbkLength(const std::string& Utf8);
/// True when Text is UTF-8 by the letter of the standard: no overlong
/// forms, no surrogates, nothing past U+10FFFF, no cut-off sequence.
/// Otherwise BadOffset (when given) receives the offset of the first byte
/// that is not.
bool IsValidUtf8(const std::string& Text, size_t* BadOffset = nullptr);
// UTF-8 -> GBK; characters GBK cannot hold become "?".
std::string Utf8ToGbk(const std::string& Utf8);
// GBK -> UTF-8; invalid bytes become U+FFFD.
std::string GbkToUtf8(const std::string& Gbk);
// Generic conversion (charset labels as PlatformConvertCharset takes them,
// e.g. "GB18030", "BIG5"); unmappable
// characters become "?". Throws EConvertError when the charset is unknown.
std::string ConvertCharset(const std::string& Text, const std::string& From, const std::string& To);

// ---------------------------------------------------------------------------
// Dates: TDateTime = days since 1899-12-30 plus the fraction of the day.
// ---------------------------------------------------------------------------

TDateTime EncodeDate(int Year, int Month, int Day);  // EConvertError if invalid
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec = 0);
TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Min, int Sec, int MSec = 0);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& D);
void DecodeDate(TDateTime D, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime D, int& Hour, int& Min, int& Sec, int& MSec);
void DecodeDateTime(TDateTime D, int& Year, int& Month, int& Day, int& Hour, int& Min, int& Sec, int& MSec);
TDateTime Now();   // local time
TDateTime Date();  // local day, no fraction
int DaysInAMonth(int Year, int Month);
bool IsLeapYear(int Year);
int DayOfWeek(TDateTime D);  // 1 = Sunday ... 7 = Saturday

std::string FormatDateCN(TDateTime D);        // "yyyy年mm月dd日"
std::string FormatDateTimeText(TDateTime D);  // "yyyy-mm-dd hh:nn:ss"
std::string FormatDateText(TDateTime D);      // "yyyy-mm-dd"
// "yyyy-m-d" optionally followed by a blank and "h:n[:s[.zzz]]" (blanks
// around the text are allowed). EConvertError when it does not parse.
TDateTime TextToDateTime(const std::string& Text);

// ---------------------------------------------------------------------------
// Colours: TColor is the classic value 0x00BBGGRR (red in the
// lowest byte).
// ---------------------------------------------------------------------------

using TColor = uint32_t;
// Six upper-case hex digits RRGGBB, no "#".
std::string ColorToHtml(TColor Color);
// Trims; longer than 6: drops the first character and keeps 6 ("#FF0000");
// RR, GG, BB as hex pairs; EConvertError on a bad pair. Returns 0x00BBGGRR.
TColor HtmlToColor(const std::string& Text);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Every line (split at LF, CR LF or CR), the last included, is followed by
// CR LF. Empty file -> "". Missing file -> EInOutError.
std::string LoadTextFile(const std::string& FileName);
// The file's bytes exactly as stored. EInOutError when it cannot be read.
std::string LoadFileBytes(const std::string& FileName);
// Creates or overwrites the file with exactly Text. EInOutError on failure.
void SaveTextFile(const std::string& Text, const std::string& FileName);
bool FileExists(const std::string& FileName);  // regular file
bool DirectoryExists(const std::string& Dir);
// Folder part with trailing "/" ("" when none) and name part of a path.
std::string ExtractFilePath(const std::string& FileName);
std::string ExtractFileName(const std::string& FileName);
// Appends "/" unless the text is empty or already ends with one.
std::string IncludeTrailingPathDelimiter(const std::string& Dir);
/// The learner's home folder ($HOME, "/" when unset), with a trailing "/".
std::string HomeFolder();
/// A path as the learner types it: blanks trimmed, a leading "~" or "~/"
/// stands for HomeFolder(). Nothing else is expanded.
std::string ExpandUserPath(const std::string& Text);

// Start-up asks for two helper components by file name; the program needs
// neither, so this only reports success.
bool RegisterComServer(const std::string& FileName);
