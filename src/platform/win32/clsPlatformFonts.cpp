// clsPlatformFonts (win32 side): the installed font families as GDI
// enumerates them, once for every character set and once for the Chinese
// one, whose pass names a Chinese font by its Chinese name.
#include "platform/clsPlatformFonts.h"

#include <windows.h>

#include <set>

namespace {

std::string Utf8Of(const wchar_t* Text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

struct TFamilies {
  std::set<std::wstring> Seen;
  std::vector<std::string> Names;
};

int CALLBACK OnFamily(const LOGFONTW* Font, const TEXTMETRICW*, DWORD, LPARAM Data) {
  auto* families = reinterpret_cast<TFamilies*>(Data);
  const wchar_t* face = Font->lfFaceName;
  // "@" faces are the same fonts turned for vertical writing.
  if (face[0] == L'\0' || face[0] == L'@') return 1;
  if (!families->Seen.insert(face).second) return 1;
  const std::string name = Utf8Of(face);
  if (!name.empty()) families->Names.push_back(name);
  return 1;
}

}  // namespace

std::vector<std::string> PlatformFontFamilies() {
  TFamilies families;
  HDC dc = GetDC(nullptr);
  if (!dc) return families.Names;
  // The Chinese pass first: a font it lists under its Chinese name comes
  // before the Latin name the pass over every character set may give it.
  for (BYTE charset : {static_cast<BYTE>(GB2312_CHARSET), static_cast<BYTE>(DEFAULT_CHARSET)}) {
    LOGFONTW want{};
    want.lfCharSet = charset;
    EnumFontFamiliesExW(dc, &want, OnFamily, reinterpret_cast<LPARAM>(&families), 0);
  }
  ReleaseDC(nullptr, dc);
  return families.Names;
}
