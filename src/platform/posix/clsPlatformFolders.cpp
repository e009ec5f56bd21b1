// clsPlatformFolders (POSIX): the program's folders from /proc, the XDG
// variables and /tmp.
#include "platform/clsPlatformFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? std::string(v) : std::string();
}

// An empty Folder also gets the slash and becomes "/".
std::string WithSlash(std::string Folder) {
  if (Folder.empty() || Folder.back() != '/') Folder += '/';
  return Folder;
}

bool IsFolder(const std::string& Name) {
  struct stat st {};
  return ::stat(Name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string PlatformExecutableFolder() {
  std::error_code ec;
  // /proc/self/exe is a link to the running executable. When it cannot be read, "./" is used.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : WithSlash(exe.parent_path().string());
}

// XDG_DATA_HOME is used only when it is an absolute path; otherwise HOME/.local/share is used, for
// example /home/a/.local/share plus the program's folder. The result is "" when HOME is not
// absolute either.
std::string PlatformLearnerDataFolder() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty() || base.front() != '/') {
    const std::string home = Env("HOME");
    if (home.empty() || home.front() != '/') return std::string();
    base = WithSlash(home) + ".local/share";
  }
  return WithSlash(base) + "lorvane/";
}

std::string PlatformHomeFolder() {
  const std::string home = Env(PlatformHomeVariable());
  // Falls back to "/" when the home variable is unset or empty.
  return home.empty() ? std::string("/") : WithSlash(home);
}

const char* PlatformHomeVariable() { return "HOME"; }

std::string PlatformRuntimeFolder() {
  const std::string xdg = Env("XDG_RUNTIME_DIR");
  // XDG_RUNTIME_DIR is taken only when it names an existing folder. Otherwise /tmp/lorvane-<uid>
  // is used; mkdir's result is ignored because the folder may already exist, and the check below
  // decides.
  if (!xdg.empty() && IsFolder(xdg)) return WithSlash(xdg);
  const std::string dir = "/tmp/lorvane-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  // Only a private folder of this user is trusted (no symlink, no foreign owner).
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
    return std::string();
  return dir + "/";
}

std::string PlatformTempFolder() {
  const std::string tmp = Env("TMPDIR");
  // TMPDIR when set and not empty, otherwise /tmp.
  return WithSlash(tmp.empty() ? std::string("/tmp") : tmp);
}

std::string PlatformMakeTempFolder(const std::string& Parent, const std::string& Prefix) {
  std::string pattern = WithSlash(Parent) + Prefix + "XXXXXX";
  // mkdtemp fills in the X's of pattern in place and creates the folder with mode 0700. The result
  // is "" when that fails.
  if (!::mkdtemp(pattern.data())) return std::string();
  return pattern + "/";
}
