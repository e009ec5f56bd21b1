// clsImportText: encoding detection and decoding of imported files.
#include "bank/clsImportText.h"

#include <algorithm>
#include <cstring>

#include "platform/clsPlatformText.h"
#include "shell/prg.h"

static int LineAt(const std::string& Bytes, size_t Offset) {
  return 1 + static_cast<int>(std::count(Bytes.begin(), Bytes.begin() + static_cast<long>(Offset), '\n'));
}

// GB18030 -> UTF-8, strictly: false with the offset of the first byte that is
// not part of a character. GB18030 holds every GBK character but one: the
// single byte 0x80, which code page 936 (the GBK Chinese Windows saves in)
// reads as "€" and GB18030 not at all; the system's own GBK reads it too, but
// lacks the four-byte characters of GB18030. So 0x80 where a character
// starts is read as "€", and everything else as GB18030.
static bool Gb18030ToUtf8(const std::string& In, std::string& Out, size_t& BadOffset) {
  Out.clear();
  bool ok = true;
  const auto* start = reinterpret_cast<const unsigned char*>(In.data());
  const bool known = PlatformConvertCharset(
      In, "GB18030", "UTF-8",
      [&](const unsigned char* Bad, size_t, std::string& Text) {
        if (*Bad == 0x80) {
          Text += "\xE2\x82\xAC";
          return size_t(1);
        }
        // A byte no character starts with, or a cut-off character.
        BadOffset = static_cast<size_t>(Bad - start);
        ok = false;
        return size_t(0);
      },
      Out);
  if (!known) {
    BadOffset = 0;
    return false;
  }
  return ok;
}

TImportText DecodeImportText(const std::string& Bytes) {
  TImportText r;
  size_t bad = 0;
  if (Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    r.Encoding = "UTF-8";
    r.Text = Bytes.substr(3);
    if (!IsValidUtf8(r.Text, &bad)) {
      r.BadLine = LineAt(r.Text, bad);
      r.Text.clear();
      return r;
    }
    r.Ok = true;
    return r;
  }
  if (IsValidUtf8(Bytes, &bad)) {
    r.Ok = true;
    r.Encoding = "UTF-8";
    r.Text = Bytes;
    return r;
  }
  r.Encoding = "GBK";
  if (!Gb18030ToUtf8(Bytes, r.Text, bad)) {
    r.BadLine = LineAt(Bytes, bad);
    r.Text.clear();
    return r;
  }
  r.Ok = true;
  return r;
}

std::string CrLfBreaks(const std::string& Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    } else if (Text[i] == '\n') {
      out += "\r\n";
    } else {
      out += Text[i];
    }
  }
  return out;
}

namespace {

// Elements a formatted text of a quiz or a spreadsheet cell uses; Block ones
// start a line of their own.
struct THtmlElement {
  const char* Name;
  bool Block;
};
const THtmlElement HtmlElements[] = {
    {"p", true},       {"div", true},    {"li", true},      {"ul", true},         {"ol", true},      {"tr", true},
    {"table", true},   {"tbody", true},  {"thead", true},   {"h1", true},         {"h2", true},      {"h3", true},
    {"h4", true},      {"h5", true},     {"h6", true},      {"blockquote", true}, {"pre", true},     {"hr", true},
    {"dl", true},      {"dt", true},     {"dd", true},      {"center", true},     {"br", false},     {"span", false},
    {"b", false},      {"i", false},     {"u", false},      {"s", false},         {"strong", false}, {"em", false},
    {"sub", false},    {"sup", false},   {"font", false},   {"a", false},         {"img", false},    {"code", false},
    {"small", false},  {"big", false},   {"strike", false}, {"del", false},       {"ins", false},    {"mark", false},
    {"td", false},     {"th", false},    {"tt", false},     {"kbd", false},       {"var", false},    {"label", false},
    {"script", false}, {"style", false}, {"html", false},   {"body", false},      {"head", false},   {"meta", false},
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The tag at Text[At] ('<'): its element's name in lower case, whether it
// closes, and the position after its '>'; false when it is no tag.
bool TagAt(const std::string& Text, size_t At, std::string& Name, bool& Closing, size_t& End) {
  size_t p = At + 1;
  Closing = p < Text.size() && Text[p] == '/';
  if (Closing) ++p;
  const size_t nameStart = p;
  while (p < Text.size() && (IsAsciiLetter(Text[p]) || (p > nameStart && Text[p] >= '0' && Text[p] <= '9'))) ++p;
  if (p == nameStart || p >= Text.size()) return false;
  if (Text[p] != '>' && Text[p] != '/' && Text[p] != ' ' && Text[p] != '\t' && Text[p] != '\r' && Text[p] != '\n')
    return false;
  Name.clear();
  for (size_t i = nameStart; i < p; ++i) Name += Lower(Text[i]);
  bool known = false;
  for (const THtmlElement& e : HtmlElements) known = known || Name == e.Name;
  if (!known) return false;
  // Quoted attribute values may hold ">".
  char quote = 0;
  for (; p < Text.size(); ++p) {
    const char c = Text[p];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      End = p + 1;
      return true;
    } else if (c == '<') {
      return false;
    }
  }
  return false;
}

bool IsBlock(const std::string& Name) {
  for (const THtmlElement& e : HtmlElements)
    if (Name == e.Name) return e.Block;
  return false;
}

void AppendUtf8(std::string& Out, unsigned long Code) {
  if (Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) Code = 0xFFFD;
  if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Code >> 18));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// The entity of Name (without "&" and ";") decoded into Out; false when it is
// none this knows.
bool EntityNamed(const std::string& name, std::string& Out) {
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
      return false;
    AppendUtf8(Out, std::stoul(digits, nullptr, hex ? 16 : 10));
    return true;
  }
  static const std::pair<const char*, const char*> named[] = {
      {"amp", "&"},    {"lt", "<"},    {"gt", ">"},     {"quot", "\""},  {"apos", "'"},  {"nbsp", " "},
      {"ensp", " "},   {"emsp", " "},  {"ldquo", "“"},  {"rdquo", "”"},  {"lsquo", "‘"}, {"rsquo", "’"},
      {"mdash", "—"},  {"ndash", "–"}, {"hellip", "…"}, {"middot", "·"}, {"times", "×"}, {"divide", "÷"},
      {"plusmn", "±"}, {"le", "≤"},    {"ge", "≥"},     {"ne", "≠"},     {"deg", "°"},   {"copy", "©"},
      {"reg", "®"},    {"yen", "¥"},   {"laquo", "«"},  {"raquo", "»"},  {"sup2", "²"},  {"sup3", "³"},
      {"micro", "µ"},  {"alpha", "α"}, {"beta", "β"},   {"gamma", "γ"},  {"delta", "δ"}, {"pi", "π"},
      {"sigma", "σ"},  {"mu", "μ"},    {"lambda", "λ"}, {"omega", "ω"},  {"rarr", "→"},  {"larr", "←"},
      {"harr", "↔"},   {"infin", "∞"}, {"radic", "√"},
  };
  for (const auto& [n, v] : named)
    if (name == n) {
      Out += v;
      return true;
    }
  return false;
}

// The entity at Text[At] ('&') decoded into Out, with the position after its
// ';'; false when it is none this knows.
bool EntityAt(const std::string& Text, size_t At, std::string& Out, size_t& End) {
  // The longest entity known here is 10 bytes: no farther search for ";".
  const size_t semi = Text.substr(At + 1, 10).find(';');
  if (semi == std::string::npos || !EntityNamed(Text.substr(At + 1, semi), Out)) return false;
  End = At + 1 + semi + 1;
  return true;
}

}  // namespace

bool HasHtmlTags(const std::string& Text) {
  std::string name;
  bool closing = false;
  size_t end = 0;
  for (size_t p = Text.find('<'); p != std::string::npos; p = Text.find('<', p + 1)) {
    if (Text.compare(p, 4, "<!--") == 0) return true;
    if (TagAt(Text, p, name, closing, end)) return true;
  }
  return false;
}

std::string HtmlToImportText(const std::string& Html) {
  std::string out;
  bool blank = false;  // a blank is due before the next text of the line
  auto lineEnds = [&]() { return out.empty() || (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0); };
  auto text = [&](const std::string& t) {
    if (blank && !lineEnds()) out += ' ';
    blank = false;
    out += t;
  };
  auto lineBreak = [&](bool block) {
    blank = false;
    // A block starts on a line of its own, once; each <br> is a break.
    if (block && lineEnds()) return;
    out += "\r\n";
  };
  size_t p = 0;
  while (p < Html.size()) {
    const char c = Html[p];
    if (c == '<') {
      if (Html.compare(p, 4, "<!--") == 0) {
        const size_t e = Html.find("-->", p + 4);
        p = e == std::string::npos ? Html.size() : e + 3;
        continue;
      }
      std::string name;
      bool closing = false;
      size_t end = 0;
      if (TagAt(Html, p, name, closing, end)) {
        p = end;
        if (!closing && (name == "script" || name == "style")) {
          // Their content is no text of the question.
          size_t close = p;
          std::string n2;
          bool c2 = false;
          size_t e2 = 0;
          while ((close = Html.find('<', close)) != std::string::npos) {
            if (TagAt(Html, close, n2, c2, e2) && c2 && n2 == name) break;
            ++close;
          }
          p = close == std::string::npos ? Html.size() : e2;
        } else if (name == "br") {
          lineBreak(false);
        } else if (IsBlock(name)) {
          lineBreak(true);
        } else if (name == "td" || name == "th") {
          blank = true;  // cells of a row stay apart
        }
        continue;
      }
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      ++p;
      continue;
    }
    if (c == '&') {
      std::string decoded;
      size_t end = 0;
      if (EntityAt(Html, p, decoded, end)) {
        text(decoded);
        p = end;
        continue;
      }
    }
    text(std::string(1, c));
    ++p;
  }
  // Blanks at the ends of lines go; the text is trimmed.
  std::string clean;
  size_t start = 0;
  while (start <= out.size()) {
    size_t e = out.find("\r\n", start);
    const std::string line = Trim(out.substr(start, e == std::string::npos ? std::string::npos : e - start));
    clean += line;
    if (e == std::string::npos) break;
    clean += "\r\n";
    start = e + 2;
  }
  // No breaks at the start or the end.
  while (clean.compare(0, 2, "\r\n") == 0) clean.erase(0, 2);
  while (clean.size() >= 2 && clean.compare(clean.size() - 2, 2, "\r\n") == 0) clean.erase(clean.size() - 2);
  return clean;
}
