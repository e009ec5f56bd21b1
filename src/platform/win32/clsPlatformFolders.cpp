// clsPlatformFolders (Windows): the program's folders from the module name,
// the known folders and the user's temporary folder.
#include "platform/clsPlatformFolders.h"

#include <windows.h>
// after windows.h
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "platform/win32/clsPlatformWide.h"

using namespace platform_win32;

// When the name was cut short, GetModuleFileNameW returns the full buffer size, so the buffer
// doubles (260, 520, and so on) until the name fits. A failed call gives "./". The result keeps
// its trailing slash.
std::string PlatformExecutableFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return "./";
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    name.resize(name.size() * 2);
  }
  const std::string text = Slashed(Utf8(name));
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? std::string("./") : text.substr(0, slash + 1);
}

// The known folder comes first, and APPDATA is read only when it gives nothing. With neither, the
// result is empty; otherwise it ends in "Lorvane/".
std::string PlatformLearnerDataFolder() {
  PWSTR path = nullptr;
  std::string base;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)) && path) base = Utf8(path);
  ::CoTaskMemFree(path);
  if (base.empty()) {
    const wchar_t* env = ::_wgetenv(L"APPDATA");
    if (env && *env) base = Utf8(env);
  }
  if (base.empty()) return std::string();
  return WithSlash(Slashed(base)) + "Lorvane/";
}

// USERPROFILE wins over the known profile folder; with neither, "/" is returned.
std::string PlatformHomeFolder() {
  const wchar_t* env = ::_wgetenv(L"USERPROFILE");
  std::string home = env && *env ? Utf8(env) : std::string();
  if (home.empty()) {
    PWSTR path = nullptr;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)) && path) home = Utf8(path);
    ::CoTaskMemFree(path);
  }
  return home.empty() ? std::string("/") : WithSlash(Slashed(home));
}

const char* PlatformHomeVariable() { return "USERPROFILE"; }

std::string PlatformTempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, buf);
  // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
  // is too small, so any value past MAX_PATH + 1 means the path did not fit.
  if (n == 0 || n > MAX_PATH + 1) return "./";
  return WithSlash(Slashed(Utf8(std::wstring(buf, n))));
}

std::string PlatformRuntimeFolder() { return PlatformTempFolder(); }

// Up to 100 names are tried. A taken name moves on to the next tag, any other error returns empty
// at once, and running out of tries returns empty with EEXIST. A made folder is returned with a
// trailing slash.
std::string PlatformMakeTempFolder(const std::string& Parent, const std::string& Prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = WithSlash(Parent) + Prefix + UniqueTag(NextSeed());
    // The user's own folders are private to the user already; a new folder
    // inherits that.
    if (::CreateDirectoryW(Wide(name).c_str(), nullptr)) return name + "/";
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      Fail();
      return std::string();
    }
  }
  errno = EEXIST;
  return std::string();
}
