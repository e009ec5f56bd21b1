// PageURL: the process-wide URL of the page folder.
#include "testbuild/PageURL.h"

#include <mutex>

static const char* const DefaultMenuURL = "/menu/";
static std::mutex& URLLock() {
  static std::mutex M;
  return M;
}
static std::string& MenuURLValue() {
  static std::string V = DefaultMenuURL;
  return V;
}

std::string GetMenuURL() {
  std::lock_guard<std::mutex> Lock(URLLock());
  return MenuURLValue();
}

void SetMenuURL(const std::string& URL) {
  std::string V = URL.empty() ? std::string(DefaultMenuURL) : URL;
  if (V.back() != '/') V += '/';
  std::lock_guard<std::mutex> Lock(URLLock());
  MenuURLValue() = V;
}

std::string GetImageURL() { return GetMenuURL() + "TestImages/"; }

std::string FileURL(const std::string& Path) {
  static const char* const hex = "0123456789ABCDEF";
  std::string url = "file://";
  std::string path = Path;
  // A drive path (C:\x or C:/x) becomes file:///C:/x: the drive letter and
  // its colon stay as they are, and its separators are the URL's.
  const bool drive =
      path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (drive) {
    for (char& c : path)
      if (c == '\\') c = '/';
    url += '/';
    url += path.substr(0, 2);
    path.erase(0, 2);
  }
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        std::string("/-._~").find(static_cast<char>(c)) != std::string::npos) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}
