// clsWebCharset: which charset a page is in, and texts converted between it
// and the program's UTF-8 as a browser converts them.
#include "feedback/clsWebCharset.h"

#include "shell/prg.h"

std::string NormaliseCharset(const std::string& Label) {
  std::string l = UpperCase(Trim(Label));
  if (l.size() >= 2 && (l.front() == '"' || l.front() == '\'')) l = l.substr(1, l.size() - 2);
  static const char* const gbk[] = {"GB2312",          "GBK",     "X-GBK",      "CHINESE",   "CSGB2312",
                                    "CSISO58GB231280", "GB_2312", "GB_2312-80", "ISO-IR-58", "EUC-CN",
                                    "CP936",           "MS936",   "WINDOWS-936"};
  for (const char* g : gbk)
    if (l == g) return "GBK";
  if (l == "UTF8" || l == "UNICODE-1-1-UTF-8" || l == "X-UNICODE20UTF8") return "UTF-8";
  // Browsers read these labels as windows-1252.
  if (l == "ISO-8859-1" || l == "US-ASCII" || l == "ASCII" || l == "LATIN1" || l == "L1") return "WINDOWS-1252";
  return l;
}

namespace {

// The value of "charset=" in Text (a header or a meta tag), "" when none.
std::string CharsetParam(const std::string& Text) {
  const std::string l = LowerCase(Text);
  size_t p = l.find("charset");
  while (p != std::string::npos) {
    size_t i = p + 7;
    while (i < l.size() && l[i] == ' ') ++i;
    if (i < l.size() && l[i] == '=') {
      ++i;
      while (i < l.size() && (l[i] == ' ' || l[i] == '"' || l[i] == '\'')) ++i;
      size_t e = i;
      while (e < l.size() &&
             (isalnum(static_cast<unsigned char>(l[e])) || l[e] == '-' || l[e] == '_' || l[e] == ':' || l[e] == '.'))
        ++e;
      if (e > i) return Text.substr(i, e - i);
    }
    p = l.find("charset", p + 7);
  }
  return "";
}

}  // namespace

std::string PageCharset(const std::string& ContentType, const std::string& Body) {
  std::string cs = CharsetParam(ContentType);
  if (cs.empty()) {
    const std::string head = LowerCase(Body.substr(0, 4096));
    size_t p = head.find("<meta");
    while (cs.empty() && p != std::string::npos) {
      const size_t end = head.find('>', p);
      cs = CharsetParam(Body.substr(p, (end == std::string::npos ? head.size() : end) - p));
      p = head.find("<meta", p + 5);
    }
  }
  if (!cs.empty()) return NormaliseCharset(cs);
  return IsValidUtf8(Body) ? "UTF-8" : "GBK";
}

// Page bytes -> UTF-8 (EConvertError for a charset the system does not know).
std::string DecodePage(const std::string& Body, const std::string& Charset) {
  if (Charset == "UTF-8") return Body;
  return ConvertCharset(Body, Charset, "UTF-8");
}

// UTF-8 -> the form's charset; a character it cannot hold becomes "&#N;",
// as a browser sends it.
std::string EncodeForForm(const std::string& Utf8, const std::string& Charset) {
  if (Charset == "UTF-8") return Utf8;
  std::string out;
  size_t i = 0;
  while (i < Utf8.size()) {
    const unsigned char c = Utf8[i];
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    const std::string ch = Utf8.substr(i, n);
    i += n;
    if (c < 0x80) {
      out += ch;
      continue;
    }
    const std::string enc = ConvertCharset(ch, "UTF-8", Charset);
    if (enc != "?") {
      out += enc;
      continue;
    }
    unsigned cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < ch.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
    out += "&#" + std::to_string(cp) + ";";
  }
  return out;
}
