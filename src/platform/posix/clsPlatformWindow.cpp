// clsPlatformWindow on Linux: X11 or Wayland by their variables, Chromium
// and xdg-open found on $PATH.
#include "platform/clsPlatformWindow.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

bool PlatformHasDisplay() {
  // A variable counts only when it is set and not empty.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

std::string FindOnPath(const std::string& Name, const std::string& PathVar) {
  // A Name containing '/' is checked as given, relative to the current folder when it is not
  // absolute.
  if (Name.find('/') != std::string::npos) return ::access(Name.c_str(), X_OK) == 0 ? Name : std::string();
  size_t pos = 0;
  // The `<=` lets the last folder be handled: "/usr/bin:/bin" yields "/usr/bin/" and then "/bin/".
  while (pos <= PathVar.size()) {
    size_t end = PathVar.find(':', pos);
    if (end == std::string::npos) end = PathVar.size();
    std::string dir = PathVar.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty()) continue;  // the current folder is never searched
    if (dir.back() != '/') dir += '/';
    const std::string file = dir + Name;
    struct stat st {};
    // Only a regular file that this process may execute is accepted.
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0) return file;
  }
  return std::string();
}

std::vector<std::string> AppModeBrowsers(const std::string& PathVar) {
  std::vector<std::string> found;
  std::set<std::string> seen;
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const std::string exe = FindOnPath(name, PathVar);
    if (exe.empty()) continue;
    std::error_code ec;
    // canonical resolves links, so names that lead to one binary are listed only once, under the
    // first name found. When canonical fails, the unresolved path is used as the key.
    const std::string real = std::filesystem::canonical(exe, ec).string();
    if (!seen.insert(ec ? exe : real).second) continue;
    found.push_back(exe);
  }
  return found;
}

std::vector<std::string> AppModeBrowserNames() { return {"chromium", "chromium-browser", "google-chrome"}; }

std::string DesktopOpener(const std::string& PathVar) { return FindOnPath(DesktopOpenerName(), PathVar); }

std::string DesktopOpenerName() { return "xdg-open"; }

bool SystemOpensAddresses() { return false; }

// Always returns this message, because Linux has no such call here.
std::string OpenWithSystem(const std::string&) { return "系统没有打开网址的调用"; }

void ShowMessageBox(const std::string&, const std::string&) {}
