// clsPlatformWindow on Windows: Microsoft Edge or Chrome found where their
// installers register them, the shell's "open" for the default browser, and
// a message box for a program started without a console.
#include "platform/clsPlatformWindow.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include <cwctype>
#include <set>

#include "platform/win32/clsPlatformWide.h"

using platform_win32::Utf8;
using platform_win32::Wide;

namespace {

bool IsFile(const std::wstring& Name) {
  const DWORD a = ::GetFileAttributesW(Name.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring EnvW(const wchar_t* Name) {
  wchar_t buf[32768];
  const DWORD n = ::GetEnvironmentVariableW(Name, buf, 32768);
  return n > 0 && n < 32768 ? std::wstring(buf, n) : std::wstring();
}

// The program an App Paths key names for Exe (its default value), "" when
// the key is missing or names no file.
std::wstring AppPath(HKEY Root, const std::wstring& Exe) {
  const std::wstring key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + Exe;
  wchar_t buf[MAX_PATH * 2] = {};
  DWORD size = sizeof buf;
  if (::RegGetValueW(Root, key.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, buf, &size) !=
      ERROR_SUCCESS)
    return std::wstring();
  std::wstring path = buf;
  if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') path = path.substr(1, path.size() - 2);
  return IsFile(path) ? path : std::wstring();
}

// Where Exe is installed: its App Paths key, this machine's before this
// user's, else one of Folders (under the folders named by environment
// variables).
std::wstring FindBrowser(const std::wstring& Exe, const std::vector<std::pair<const wchar_t*, std::wstring>>& Folders) {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    const std::wstring path = AppPath(root, Exe);
    if (!path.empty()) return path;
  }
  for (const auto& [var, rel] : Folders) {
    const std::wstring base = EnvW(var);
    if (base.empty()) continue;
    const std::wstring path = base + L"\\" + rel + L"\\" + Exe;
    if (IsFile(path)) return path;
  }
  return std::wstring();
}

std::wstring Lower(std::wstring Text) {
  for (wchar_t& c : Text) c = static_cast<wchar_t>(std::towlower(c));
  return Text;
}

}  // namespace

bool PlatformHasDisplay() { return true; }

std::string FindOnPath(const std::string& Name, const std::string& PathVar) {
  const bool hasExe = Name.size() > 4 && Lower(Wide(Name.substr(Name.size() - 4))) == L".exe";
  if (Name.find_first_of("/\\") != std::string::npos) {
    if (IsFile(Wide(Name))) return Name;
    return !hasExe && IsFile(Wide(Name + ".exe")) ? Name + ".exe" : std::string();
  }
  size_t pos = 0;
  while (pos <= PathVar.size()) {
    size_t end = PathVar.find(';', pos);
    if (end == std::string::npos) end = PathVar.size();
    std::string dir = PathVar.substr(pos, end - pos);
    pos = end + 1;
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
    if (dir.empty()) continue;  // the current folder is never searched
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    if (IsFile(Wide(dir + Name))) return dir + Name;
    if (!hasExe && IsFile(Wide(dir + Name + ".exe"))) return dir + Name + ".exe";
  }
  return std::string();
}

std::vector<std::string> AppModeBrowsers(const std::string&) {
  const std::vector<std::pair<const wchar_t*, std::wstring>> edgeFolders = {
      {L"ProgramFiles(x86)", L"Microsoft\\Edge\\Application"},
      {L"ProgramFiles", L"Microsoft\\Edge\\Application"},
  };
  const std::vector<std::pair<const wchar_t*, std::wstring>> chromeFolders = {
      {L"ProgramFiles", L"Google\\Chrome\\Application"},
      {L"ProgramFiles(x86)", L"Google\\Chrome\\Application"},
      {L"LOCALAPPDATA", L"Google\\Chrome\\Application"},
  };
  std::vector<std::string> found;
  std::set<std::wstring> seen;
  for (const std::wstring& exe : {FindBrowser(L"msedge.exe", edgeFolders), FindBrowser(L"chrome.exe", chromeFolders)}) {
    if (exe.empty() || !seen.insert(Lower(exe)).second) continue;
    found.push_back(Utf8(exe));
  }
  return found;
}

std::vector<std::string> AppModeBrowserNames() { return {"Microsoft Edge", "Chrome"}; }

std::string DesktopOpener(const std::string&) { return std::string(); }

std::string DesktopOpenerName() { return std::string(); }

bool SystemOpensAddresses() { return true; }

std::string OpenWithSystem(const std::string& URL) {
  // The shell may hand the address on through COM.
  const HRESULT co = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const auto rc =
      reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", Wide(URL).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(co)) ::CoUninitialize();
  if (rc > 32) return std::string();
  return rc == SE_ERR_NOASSOC ? "默认浏览器：没有程序能打开网址"
                              : "默认浏览器无法打开网址（代码 " + std::to_string(rc) + "）";
}

void ShowMessageBox(const std::string& Caption, const std::string& Text) {
  ::MessageBoxW(nullptr, Wide(Text).c_str(), Wide(Caption).c_str(), MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
