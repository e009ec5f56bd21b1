// clsGlobe: the global environment, start-up and the instance lock.
#include "shell/clsGlobe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "shell/clsEncryptDataBase.h"
#include "shell/prg.h"

TGlobe* Globe = nullptr;

static constexpr const char* kDbLockedMessage = "数据库被锁定，软件运行失败，请重启电脑或重新安装软件。";

TGlobe::TGlobe(const std::string& AppPath_) {
  AppPath = IncludeTrailingPathDelimiter(AppPath_);
  // RegisterComServer always succeeds; the checks stay so that a helper
  // that could not be set up is reported with the message learners know.
  if (!RegisterComServer(AppPath + "jscript.dll")) ShowInfo("jscript.dll控件失败");
  if (!RegisterComServer(AppPath + "MIDAS.DLL")) ShowInfoAndAbort("注册MIDAS.DLL控件失败");
  DbFileName = AppPath + "Data/Maindb.db";
  MenuPath = AppPath + "Menu/";
  ImagePath = MenuPath + "TestImages/";
  HelpFile = MenuPath + "help/html/主界面.html";
}

TGlobe::~TGlobe() {
  // The header is locked by the last program working on the bank, whichever
  // started first: locking it under another one that still runs would leave
  // that one unable to read its bank. Without a folder lock, only the
  // instance lock can tell.
  if (started_) {
    const bool last = folderFd_ >= 0 ? LockBankFolder(folderFd_, LOCK_EX | LOCK_NB) : !AlreadyRunning;
    if (last) {
      try {
        LockDbHeader(DbFileName);  // result ignored: the file then stays openable
      } catch (...) {
      }
    }
    if (folderFd_ >= 0) LockBankFolder(folderFd_, LOCK_UN);
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::string FindAppPath(const std::string& HomeOverride) {
  namespace fs = std::filesystem;
  std::string home = HomeOverride;
  if (home.empty()) {
    const char* env = std::getenv("LORVANE_HOME");
    if (env && *env) home = env;
  }
  if (home.empty()) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    home = ec ? std::string(".") : exe.parent_path().string();
  }
  std::error_code ec;
  fs::path abs = fs::absolute(home, ec);
  if (!ec) home = abs.lexically_normal().string();
  return IncludeTrailingPathDelimiter(home);
}

std::string InstanceLockFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && DirectoryExists(xdg)) return IncludeTrailingPathDelimiter(xdg);
  std::string dir = "/tmp/lorvane-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  // Only a private folder of this user is trusted (no symlink, no foreign owner).
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
    return std::string();
  return dir + "/";
}

std::string InstanceLockFileName(const std::string& AppEName, const std::string& AppVersion) {
  std::string name = AppEName + AppVersion;
  for (char& c : name)
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  std::string folder = InstanceLockFolder();
  if (folder.empty()) return std::string();
  return folder + "lorvane-" + name + ".lock";
}

// Takes the instance lock; true when another process holds it.
static bool TakeInstanceLock(const std::string& FileName, int& Fd) {
  Fd = -1;
  if (FileName.empty()) return false;
  int fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
  }
  Fd = fd;  // held until the process ends (or DoneGlobe)
  return false;
}

bool InitGlobe(const std::string& HomeOverride, TAppInfoReader ReadInfo) {
  assert(ReadInfo && "start-up needs the reader of AppInfo");
  DoneGlobe();
  Globe = new TGlobe(FindAppPath(HomeOverride));
  // A program ending at this moment may be locking the header: it does so
  // under the exclusive lock, so the header is unlocked after it.
  const int folder = BankFolderLock(Globe->AppPath + "Data/");
  LockBankFolder(folder, LOCK_SH);
  if (!UnlockDbHeader(Globe->DbFileName)) {
    LockBankFolder(folder, LOCK_UN);
    ShowInfoAndAbort(kDbLockedMessage);
  }
  Globe->folderFd_ = folder;
  Globe->started_ = true;

  TAppInfoRec info;
  ReadInfo(info);
  Globe->AppInfo = info;

  Globe->AlreadyRunning =
      TakeInstanceLock(InstanceLockFileName(Globe->AppInfo.AppEName, Globe->AppInfo.AppVersion), Globe->lockFd_);
  return true;
}

void DoneGlobe() {
  delete Globe;
  Globe = nullptr;
}

TGlobe* SetGlobeForHome(const std::string& Home) {
  DoneGlobe();
  Globe = new TGlobe(Home);
  return Globe;
}

int BankFolderLock(const std::string& DataFolder) {
  static std::mutex m;
  static std::map<std::string, int> fds;
  std::error_code ec;
  std::string key = std::filesystem::weakly_canonical(DataFolder, ec).string();
  if (ec) key = DataFolder;
  const std::string file = IncludeTrailingPathDelimiter(key) + ".lorvane.lock";
  std::lock_guard<std::mutex> lock(m);
  auto it = fds.find(key);
  if (it != fds.end()) {
    // Kept only while it is still the file of that name: a folder made
    // again (a test's, a restored one) has a lock file of its own.
    struct stat named {
    }, held{};
    if (::stat(file.c_str(), &named) == 0 && ::fstat(it->second, &held) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
      return it->second;
    ::close(it->second);
    fds.erase(it);
  }
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) fds[key] = fd;
  return fd;
}

bool LockBankFolder(int Fd, int How) {
  if (Fd < 0) return How == LOCK_SH || How == LOCK_UN;
  int rc;
  do {
    rc = ::flock(Fd, How);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}
