// clsImportText: encoding detection and decoding of imported files.
#include "bank/clsImportText.h"

#include <algorithm>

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
