// clsBrowserLaunch: starting Chromium in app mode, or the desktop's browser,
// and telling whether the window really came up.
#include "browser/clsBrowserLaunch.h"

#include <cstdlib>

#include "platform/clsPlatformSpawn.h"
#include "platform/clsPlatformWindow.h"
#include "shell/prg.h"

namespace {

// The last non-empty line of a child's error output, shortened.
std::string LastLine(const std::string& Text) {
  // The text is walked backwards line by line, with end as the exclusive end of the current line.
  // For "err one\n\n", end goes 9, 8, 7, and the third pass returns "err one".
  size_t end = Text.size();
  while (end > 0) {
    size_t start = Text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line = Trim(Text.substr(start, end - start));
    // A line longer than 300 bytes keeps its first 300 bytes, followed by "…".
    if (!line.empty()) return line.size() > 300 ? line.substr(0, 300) + "…" : line;
    // A start of 0 means the text's first line was blank as well, so no line is left to return.
    if (start == 0) break;
    end = start - 1;
  }
  return std::string();
}

std::string BaseName(const std::string& Path) {
  // Both separators are searched, so Windows and POSIX paths both lose their folders.
  const size_t slash = Path.find_last_of("/\\");
  return slash == std::string::npos ? Path : Path.substr(slash + 1);
}

// "a、b 或 c" of Names.
std::string NameList(const std::vector<std::string>& Names) {
  std::string text;
  for (size_t i = 0; i < Names.size(); ++i) {
    // For {"a","b","c"} this gives "a、b 或 c"; two names give "a 或 b"; one name stands alone; an
    // empty list gives "".
    if (i > 0) text += i + 1 == Names.size() ? " 或 " : "、";
    text += Names[i];
  }
  return text;
}

}  // namespace

bool HasDisplay() { return PlatformHasDisplay(); }

std::vector<std::string> FindChromiums(const std::string& PathVar) { return AppModeBrowsers(PathVar); }

std::string ChromiumNames() { return NameList(AppModeBrowserNames()); }

std::vector<std::vector<std::string>> BrowserCommands(const std::string& URL, int Width, int Height,
                                                      const std::string& PathVar, bool AsRoot) {
  std::vector<std::vector<std::string>> cmds;
  for (const std::string& exe : FindChromiums(PathVar)) {
    std::vector<std::string> cmd = {exe, "--app=" + URL,
                                    "--window-size=" + std::to_string(Width) + "," + std::to_string(Height)};
    if (AsRoot) cmd.push_back("--no-sandbox");
    cmds.push_back(std::move(cmd));
  }
  const std::string open = DesktopOpener(PathVar);
  if (!open.empty()) cmds.push_back({open, URL});
  return cmds;
}

TLaunchOutcome LaunchAndWatch(const std::vector<std::string>& Argv, std::chrono::milliseconds Wait) {
  TLaunchOutcome out;
  const std::string name = Argv.empty() ? std::string() : BaseName(Argv[0]);
  if (Argv.empty()) {
    out.Reason = name + " 无法启动";
    return out;
  }
  // The browser gets no terminal output; its errors come to us until it
  // has shown that it runs, then they are drained unread.
  TSpawnOptions options;
  options.ErrorsToUs = true;
  options.Detached = true;
  TChildProcess child;
  if (const std::string why = child.Start(Argv, options); !why.empty()) {
    out.Reason = name + " 无法启动：" + why;
    return out;
  }
  // A child still running after Wait counts as the window and is let go with Release.
  if (!child.WaitFor(Wait)) {
    // Running: it is the window.
    child.Release();
    out.Opened = true;
    return out;
  }
  const TChildExit& exit = child.Exit();
  // An exit with code 0 counts as opened.
  if (!exit.Signalled && exit.Code == 0) {
    out.Opened = true;
    return out;
  }
  // For a signalled child, Code is printed as the signal; otherwise it is the exit code. The
  // result reads e.g. "chromium 退出，代码 1：<last error line>".
  out.Reason = name + (exit.Signalled ? " 被信号 " + std::to_string(exit.Code) + " 结束"
                                      : " 退出，代码 " + std::to_string(exit.Code));
  const std::string line = LastLine(child.Errors());
  if (!line.empty()) out.Reason += "：" + line;
  return out;
}

TBrowserLaunch OpenBrowserWindow(const std::function<std::string()>& NextURL, int Width, int Height,
                                 std::chrono::milliseconds Wait) {
  TBrowserLaunch r;
  const char* pathVar = std::getenv("PATH");
  const std::string path = pathVar ? pathVar : "";
  const bool asRoot = RunningAsRoot();
  auto cmds = BrowserCommands(NextURL(), Width, Height, path, asRoot);
  const bool systemOpens = SystemOpensAddresses();
  // When there is nothing to start and no system call to fall back on, the one reason lists every
  // browser name plus the opener's name.
  if (cmds.empty() && !systemOpens) {
    std::vector<std::string> names = AppModeBrowserNames();
    if (!DesktopOpenerName().empty()) names.push_back(DesktopOpenerName());
    r.Reasons.push_back("没有找到 " + NameList(names));
    return r;
  }
  for (size_t i = 0; i < cmds.size(); ++i) {
    // Each later attempt rebuilds the list to get a fresh address from NextURL, since the browser
    // before may have used up its key. The list is built from the same PATH, so index i still
    // picks the next command.
    if (i > 0) cmds = BrowserCommands(NextURL(), Width, Height, path, asRoot);
    // This guard ends the loop if the rebuilt list came out shorter.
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
  // Without a system call, the result holds one reason per command tried.
  if (!systemOpens) return r;
  if (cmds.empty()) r.Reasons.push_back("没有找到 " + ChromiumNames());
  // The system fallback also gets a fresh address.
  const std::string why = OpenWithSystem(NextURL());
  if (why.empty()) {
    r.Opened = true;
    // Here Command holds a label rather than a program path.
    r.Command = "默认浏览器";
    return r;
  }
  r.Reasons.push_back(why);
  return r;
}
