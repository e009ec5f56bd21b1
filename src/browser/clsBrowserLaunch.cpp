// clsBrowserLaunch: starting Chromium in app mode, or the desktop's browser.
#include "browser/clsBrowserLaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

std::vector<std::string> BrowserCommand(const std::string& URL, int Width, int Height,
                                        const std::string& ChromiumPath) {
  if (::access(ChromiumPath.c_str(), X_OK) == 0)
    return {ChromiumPath, "--app=" + URL,
            "--window-size=" + std::to_string(Width) + "," + std::to_string(Height)};
  for (const char* p : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"})
    if (::access(p, X_OK) == 0) return {p, URL};
  return {};
}

bool OpenBrowserWindow(const std::string& URL, int Width, int Height) {
  std::vector<std::string> cmd = BrowserCommand(URL, Width, Height);
  if (cmd.empty()) return false;
  std::vector<char*> argv;
  for (auto& a : cmd) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The browser outlives nothing of ours it should not: it gets no terminal
  // output and the default signal mask (ours blocks the stop signals).
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  // Reaped in the background: xdg-open, or a Chromium that hands the window
  // to one already running, ends at once.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}
