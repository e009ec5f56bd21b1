// clsPlatformText (win32 side): charset conversion through the system's code
// pages (MultiByteToWideChar / WideCharToMultiByte), UTF-8 and UTF-16 by
// hand. Characters are split by each charset's own byte grammar first, so a
// byte sequence that is no character reaches the handler at its first byte.
#include "platform/clsPlatformText.h"

#include <windows.h>

#include <cctype>

namespace {

// Gb18030: GB18030 on a system without its code page (54936): the two-byte
// characters through code page 936, the four-byte ones of the planes past
// the first by their arithmetic; the four-byte ones of the first plane, which
// need the standard's table, count as not convertible.
enum class TKind { Utf8, Utf16LE, Utf16BE, CodePage, Gb18030 };

struct TCharset {
  TKind Kind;
  UINT CodePage;
};

struct TCharsetName {
  const char* Name;
  TKind Kind;
  UINT CodePage;
};

// Labels a page or a caller may use, upper case, and the code page each is.
const TCharsetName kCharsets[] = {
    {"UTF-8", TKind::Utf8, CP_UTF8},         {"UTF8", TKind::Utf8, CP_UTF8},
    {"UTF-16LE", TKind::Utf16LE, 1200},      {"UTF-16BE", TKind::Utf16BE, 1201},
    {"GBK", TKind::CodePage, 936},           {"GB2312", TKind::CodePage, 936},
    {"CP936", TKind::CodePage, 936},         {"X-GBK", TKind::CodePage, 936},
    {"MS936", TKind::CodePage, 936},         {"WINDOWS-936", TKind::CodePage, 936},
    {"EUC-CN", TKind::CodePage, 936},        {"GB18030", TKind::CodePage, 54936},
    {"BIG5", TKind::CodePage, 950},          {"BIG-5", TKind::CodePage, 950},
    {"CP950", TKind::CodePage, 950},         {"SHIFT_JIS", TKind::CodePage, 932},
    {"SHIFT-JIS", TKind::CodePage, 932},     {"SJIS", TKind::CodePage, 932},
    {"CP932", TKind::CodePage, 932},         {"WINDOWS-31J", TKind::CodePage, 932},
    {"EUC-KR", TKind::CodePage, 949},        {"CP949", TKind::CodePage, 949},
    {"UHC", TKind::CodePage, 949},           {"US-ASCII", TKind::CodePage, 20127},
    {"ASCII", TKind::CodePage, 20127},       {"ISO-8859-1", TKind::CodePage, 28591},
    {"LATIN1", TKind::CodePage, 28591},      {"ISO-8859-2", TKind::CodePage, 28592},
    {"ISO-8859-3", TKind::CodePage, 28593},  {"ISO-8859-4", TKind::CodePage, 28594},
    {"ISO-8859-5", TKind::CodePage, 28595},  {"ISO-8859-6", TKind::CodePage, 28596},
    {"ISO-8859-7", TKind::CodePage, 28597},  {"ISO-8859-8", TKind::CodePage, 28598},
    {"ISO-8859-9", TKind::CodePage, 28599},  {"ISO-8859-13", TKind::CodePage, 28603},
    {"ISO-8859-15", TKind::CodePage, 28605}, {"WINDOWS-1250", TKind::CodePage, 1250},
    {"WINDOWS-1251", TKind::CodePage, 1251}, {"WINDOWS-1252", TKind::CodePage, 1252},
    {"CP1252", TKind::CodePage, 1252},       {"WINDOWS-1253", TKind::CodePage, 1253},
    {"WINDOWS-1254", TKind::CodePage, 1254}, {"WINDOWS-1255", TKind::CodePage, 1255},
    {"WINDOWS-1256", TKind::CodePage, 1256}, {"WINDOWS-1257", TKind::CodePage, 1257},
    {"WINDOWS-1258", TKind::CodePage, 1258}, {"KOI8-R", TKind::CodePage, 20866},
    {"KOI8-U", TKind::CodePage, 21866},
};

bool FindCharset(const std::string& Name, TCharset& Cs) {
  std::string up;
  for (char c : Name) up += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const TCharsetName& n : kCharsets) {
    if (up != n.Name) continue;
    if (n.CodePage == 54936 && !IsValidCodePage(54936)) {
      Cs = {TKind::Gb18030, 936};
      return IsValidCodePage(936);
    }
    if (n.Kind == TKind::CodePage && !IsValidCodePage(n.CodePage)) return false;
    Cs = {n.Kind, n.CodePage};
    return true;
  }
  return false;
}

// Length of the UTF-8 sequence at p (1..4), 0 when it is none: no overlong
// forms, surrogates or values past U+10FFFF.
size_t Utf8Length(const unsigned char* p, size_t Left) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (Left < n || p[1] < lo || p[1] > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((p[k] & 0xC0) != 0x80) return 0;
  return n;
}

// The four-byte GB18030 sequence 90 30 81 30 (U+10000) as a count of
// four-byte sequences from 81 30 81 30.
const unsigned long kGb18030Planes = 189000;

bool GbkTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE); }

// Length of the character at p in the code page (1, 2 or 4 bytes), 0 when
// the bytes there start none or it is cut off.
size_t CodePageLength(UINT Cp, const unsigned char* p, size_t Left) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  if (Cp == 936) {
    // 0x80 is the one-byte "€"; 0xFF starts nothing.
    if (c == 0x80) return 1;
    if (c == 0xFF) return 0;
    return Left >= 2 && GbkTrail(p[1]) ? 2 : 0;
  }
  if (Cp == 54936) {
    if (c == 0x80 || c == 0xFF) return 0;
    if (Left >= 2 && p[1] >= 0x30 && p[1] <= 0x39)
      return Left >= 4 && p[2] >= 0x81 && p[2] <= 0xFE && p[3] >= 0x30 && p[3] <= 0x39 ? 4 : 0;
    return Left >= 2 && GbkTrail(p[1]) ? 2 : 0;
  }
  if (IsDBCSLeadByteEx(Cp, c)) return Left >= 2 ? 2 : 0;
  return 1;
}

// One character of the input as UTF-16 (one unit or a surrogate pair).
struct TChar {
  size_t Length = 0;  // input bytes; 0 when the input there is no character
  wchar_t Units[2] = {0, 0};
  int Count = 0;
};

void PutCodePoint(unsigned long Cp, TChar& Ch) {
  if (Cp < 0x10000) {
    Ch.Units[0] = static_cast<wchar_t>(Cp);
    Ch.Count = 1;
    return;
  }
  Cp -= 0x10000;
  Ch.Units[0] = static_cast<wchar_t>(0xD800 + (Cp >> 10));
  Ch.Units[1] = static_cast<wchar_t>(0xDC00 + (Cp & 0x3FF));
  Ch.Count = 2;
}

TChar DecodeChar(const TCharset& Cs, const unsigned char* p, size_t Left) {
  TChar ch;
  switch (Cs.Kind) {
    case TKind::Utf8: {
      const size_t n = Utf8Length(p, Left);
      if (n == 0) return ch;
      unsigned long cp = n == 1 ? p[0] : p[0] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (p[k] & 0x3F);
      PutCodePoint(cp, ch);
      ch.Length = n;
      return ch;
    }
    case TKind::Utf16LE:
    case TKind::Utf16BE: {
      const bool le = Cs.Kind == TKind::Utf16LE;
      auto unit = [&](size_t i) -> unsigned { return le ? p[i] | (p[i + 1] << 8) : (p[i] << 8) | p[i + 1]; };
      if (Left < 2) return ch;
      const unsigned u = unit(0);
      if (u >= 0xDC00 && u <= 0xDFFF) return ch;
      if (u >= 0xD800 && u <= 0xDBFF) {
        if (Left < 4) return ch;
        const unsigned v = unit(2);
        if (v < 0xDC00 || v > 0xDFFF) return ch;
        ch.Units[0] = static_cast<wchar_t>(u);
        ch.Units[1] = static_cast<wchar_t>(v);
        ch.Count = 2;
        ch.Length = 4;
        return ch;
      }
      ch.Units[0] = static_cast<wchar_t>(u);
      ch.Count = 1;
      ch.Length = 2;
      return ch;
    }
    case TKind::Gb18030: {
      const size_t n = CodePageLength(54936, p, Left);
      if (n == 0) return ch;
      if (n == 4) {
        const unsigned long linear =
            (((p[0] - 0x81) * 10UL + (p[1] - 0x30)) * 126UL + (p[2] - 0x81)) * 10UL + (p[3] - 0x30);
        if (linear < kGb18030Planes || linear - kGb18030Planes > 0xFFFFF) return ch;
        PutCodePoint(0x10000 + linear - kGb18030Planes, ch);
        ch.Length = 4;
        return ch;
      }
      if (n == 2 && p[0] == 0xA2 && p[1] == 0xE3) {
        PutCodePoint(0x20AC, ch);
        ch.Length = 2;
        return ch;
      }
      const int got = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p),
                                          static_cast<int>(n), ch.Units, 2);
      if (got <= 0) return ch;
      ch.Count = got;
      ch.Length = n;
      return ch;
    }
    case TKind::CodePage: {
      const size_t n = CodePageLength(Cs.CodePage, p, Left);
      if (n == 0) return ch;
      const int got = MultiByteToWideChar(Cs.CodePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p),
                                          static_cast<int>(n), ch.Units, 2);
      if (got <= 0) return ch;
      ch.Count = got;
      ch.Length = n;
      return ch;
    }
  }
  return ch;
}

void AppendUtf8(unsigned long Cp, std::string& Out) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

// UTF-16 units (whole characters) in the target charset, appended to Out;
// false when one of them has no place in it.
bool EncodeUnits(const TCharset& Cs, const wchar_t* Units, size_t Count, std::string& Out) {
  if (Count == 0) return true;
  switch (Cs.Kind) {
    case TKind::Utf8:
      for (size_t i = 0; i < Count; ++i) {
        unsigned long cp = static_cast<unsigned short>(Units[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < Count) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned short>(Units[i + 1]) - 0xDC00);
          ++i;
        }
        AppendUtf8(cp, Out);
      }
      return true;
    case TKind::Utf16LE:
    case TKind::Utf16BE:
      for (size_t i = 0; i < Count; ++i) {
        const unsigned u = static_cast<unsigned short>(Units[i]);
        const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        Out += Cs.Kind == TKind::Utf16LE ? lo : hi;
        Out += Cs.Kind == TKind::Utf16LE ? hi : lo;
      }
      return true;
    case TKind::Gb18030:
      for (size_t i = 0; i < Count; ++i) {
        const unsigned u = static_cast<unsigned short>(Units[i]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < Count) {
          unsigned long linear =
              kGb18030Planes + ((u - 0xD800UL) << 10) + (static_cast<unsigned short>(Units[i + 1]) - 0xDC00UL);
          char b[4];
          b[3] = static_cast<char>(0x30 + linear % 10);
          linear /= 10;
          b[2] = static_cast<char>(0x81 + linear % 126);
          linear /= 126;
          b[1] = static_cast<char>(0x30 + linear % 10);
          b[0] = static_cast<char>(0x81 + linear / 10);
          Out.append(b, 4);
          ++i;
          continue;
        }
        if (u == 0x20AC) {
          Out += "\xA2\xE3";
          continue;
        }
        // The four-byte characters of the first plane are out of reach here.
        std::string one;
        if (!EncodeUnits({TKind::CodePage, 936}, Units + i, 1, one)) return false;
        Out += one;
      }
      return true;
    case TKind::CodePage: {
      // GB18030 holds every character, and its code page takes neither the
      // flag nor the default-character report.
      const bool all = Cs.CodePage == 54936;
      BOOL usedDefault = FALSE;
      const DWORD flags = all ? 0 : WC_NO_BEST_FIT_CHARS;
      const int n = WideCharToMultiByte(Cs.CodePage, flags, Units, static_cast<int>(Count), nullptr, 0, nullptr,
                                        all ? nullptr : &usedDefault);
      if (n <= 0 || usedDefault) return false;
      std::string buf(static_cast<size_t>(n), '\0');
      WideCharToMultiByte(Cs.CodePage, flags, Units, static_cast<int>(Count), buf.data(), n, nullptr,
                          all ? nullptr : &usedDefault);
      if (usedDefault) return false;
      Out += buf;
      return true;
    }
  }
  return false;
}

}  // namespace

bool PlatformConvertCharset(const std::string& Text, const std::string& From, const std::string& To,
                            const TBadBytesHandler& OnBad, std::string& Out) {
  TCharset from{}, to{};
  if (!FindCharset(From, from) || !FindCharset(To, to)) return false;
  const auto* in = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t size = Text.size();

  // Whole text first: every character read, then all of them written at once.
  std::wstring wide;
  wide.reserve(size);
  bool clean = true;
  for (size_t pos = 0; pos < size;) {
    const TChar ch = DecodeChar(from, in + pos, size - pos);
    if (ch.Length == 0) {
      clean = false;
      break;
    }
    wide.append(ch.Units, static_cast<size_t>(ch.Count));
    pos += ch.Length;
  }
  if (clean) {
    std::string all;
    if (EncodeUnits(to, wide.data(), wide.size(), all)) {
      Out += all;
      return true;
    }
  }

  // Something does not convert: character by character, so the handler sees
  // where.
  for (size_t pos = 0; pos < size;) {
    const TChar ch = DecodeChar(from, in + pos, size - pos);
    if (ch.Length != 0 && EncodeUnits(to, ch.Units, static_cast<size_t>(ch.Count), Out)) {
      pos += ch.Length;
      continue;
    }
    size_t skip = OnBad(in + pos, size - pos, Out);
    if (skip == 0) return true;
    if (skip > size - pos) skip = 1;
    pos += skip;
  }
  return true;
}

bool PlatformKnowsCharset(const std::string& Name) {
  TCharset cs{};
  return FindCharset(Name, cs);
}
