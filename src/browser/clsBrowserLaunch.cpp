// clsBrowserLaunch: starting Chromium in app mode, or the desktop's browser,
// and telling whether the window really came up.
#include "browser/clsBrowserLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "shell/prg.h"

extern char** environ;

namespace {

// The last non-empty line of a child's error output, shortened.
std::string LastLine(const std::string& Text) {
  size_t end = Text.size();
  while (end > 0) {
    size_t start = Text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = Trim(Text.substr(start, end - start));
    if (!line.empty()) return line.size() > 300 ? line.substr(0, 300) + "…" : line;
    if (start == 0) break;
    end = start - 1;
  }
  return std::string();
}

std::string BaseName(const std::string& Path) {
  const size_t slash = Path.rfind('/');
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

}  // namespace

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

std::string FindOnPath(const std::string& Name, const std::string& PathVar) {
  if (Name.find('/') != std::string::npos) return ::access(Name.c_str(), X_OK) == 0 ? Name : std::string();
  size_t pos = 0;
  while (pos <= PathVar.size()) {
    size_t end = PathVar.find(':', pos);
    if (end == std::string::npos) end = PathVar.size();
    std::string dir = PathVar.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty()) continue;  // the current folder is never searched
    const std::string file = IncludeTrailingPathDelimiter(dir) + Name;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0) return file;
  }
  return std::string();
}

std::vector<std::string> FindChromiums(const std::string& PathVar) {
  std::vector<std::string> found;
  std::set<std::string> seen;
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const std::string exe = FindOnPath(name, PathVar);
    if (exe.empty()) continue;
    std::error_code ec;
    const std::string real = std::filesystem::canonical(exe, ec).string();
    if (!seen.insert(ec ? exe : real).second) continue;
    found.push_back(exe);
  }
  return found;
}

std::vector<std::vector<std::string>> BrowserCommands(const std::string& URL, int Width, int Height,
                                                      const std::string& PathVar, bool AsRoot) {
  std::vector<std::vector<std::string>> cmds;
  for (const std::string& exe : FindChromiums(PathVar)) {
    std::vector<std::string> cmd = {exe, "--app=" + URL,
                                    "--window-size=" + std::to_string(Width) + "," + std::to_string(Height)};
    if (AsRoot) cmd.push_back("--no-sandbox");
    cmds.push_back(std::move(cmd));
  }
  const std::string open = FindOnPath("xdg-open", PathVar);
  if (!open.empty()) cmds.push_back({open, URL});
  return cmds;
}

TLaunchOutcome LaunchAndWatch(const std::vector<std::string>& Argv, std::chrono::milliseconds Wait) {
  TLaunchOutcome out;
  const std::string name = Argv.empty() ? std::string() : BaseName(Argv[0]);
  int err[2];
  if (Argv.empty() || ::pipe2(err, O_CLOEXEC) != 0) {
    out.Reason = name + " 无法启动";
    return out;
  }
  std::vector<std::string> args = Argv;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The browser gets no terminal output and the default signal mask (ours
  // blocks the stop signals); its errors come to us until it has shown that
  // it runs, then they are drained unread.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(err[1]);
  if (rc != 0) {
    ::close(err[0]);
    out.Reason = name + " 无法启动：" + std::strerror(rc);
    return out;
  }

  std::string errText;
  int status = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + Wait;
  bool pipeOpen = true;
  while (true) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (!pipeOpen) {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(50)));
      continue;
    }
    pollfd p{err[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 50))) > 0) {
      char buf[4096];
      const ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n > 0 && errText.size() < 65536) errText.append(buf, static_cast<size_t>(n));
      if (n == 0) pipeOpen = false;
    }
  }
  if (!ended) {
    // Running: it is the window. Drained and reaped in the background, so
    // its output never blocks it and it leaves no zombie.
    const int fd = err[0];
    std::thread([pid, fd] {
      char buf[4096];
      while (::read(fd, buf, sizeof buf) > 0) {
      }
      ::close(fd);
      ::waitpid(pid, nullptr, 0);
    }).detach();
    out.Opened = true;
    return out;
  }
  // Whatever it wrote before it ended.
  char buf[4096];
  ssize_t n;
  while (::fcntl(err[0], F_SETFL, O_NONBLOCK) == 0 && (n = ::read(err[0], buf, sizeof buf)) > 0)
    if (errText.size() < 65536) errText.append(buf, static_cast<size_t>(n));
  ::close(err[0]);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    out.Opened = true;
    return out;
  }
  out.Reason = name + (WIFEXITED(status) ? " 退出，代码 " + std::to_string(WEXITSTATUS(status))
                                         : " 被信号 " + std::to_string(WTERMSIG(status)) + " 结束");
  const std::string line = LastLine(errText);
  if (!line.empty()) out.Reason += "：" + line;
  return out;
}

TBrowserLaunch OpenBrowserWindow(const std::function<std::string()>& NextURL, int Width, int Height,
                                 std::chrono::milliseconds Wait) {
  TBrowserLaunch r;
  const char* pathVar = std::getenv("PATH");
  const std::string path = pathVar ? pathVar : "";
  const bool asRoot = ::geteuid() == 0;
  auto cmds = BrowserCommands(NextURL(), Width, Height, path, asRoot);
  if (cmds.empty()) {
    r.Reasons.push_back("没有找到 chromium、chromium-browser、google-chrome 或 xdg-open");
    return r;
  }
  for (size_t i = 0; i < cmds.size(); ++i) {
    if (i > 0) cmds = BrowserCommands(NextURL(), Width, Height, path, asRoot);
    if (i >= cmds.size()) break;
    const std::vector<std::string>& cmd = cmds[i];
    TLaunchOutcome o = LaunchAndWatch(cmd, Wait);
    if (o.Opened) {
      r.Opened = true;
      r.Command = cmd[0];
      return r;
    }
    r.Reasons.push_back(o.Reason);
  }
  return r;
}
