// lorvane: start-up, the run until a stop request, and shutdown.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <unistd.h>

#include "browser/ApiList.h"
#include "browser/clsBrowserLaunch.h"
#include "browser/clsStartupPage.h"
#include "browser/clsWebServer.h"
#include "browser/clsWindowWatch.h"
#include "shell/clsGlobe.h"
#include "shell/clsStartupReport.h"
#include "shell/prg.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsStartup.h"
#include "testbuild/PageCommand.h"

// Command-line options of lorvane.
struct TAppOptions {
  std::string Home;  // --home DIR: the installation folder (default: the learner's data folder)
  bool NoBrowser = false;  // --no-browser: only print the address
  int Port = 0;            // --port N: 0 = a free port
  bool Page = false;       // "page ...": print a test page and end
  std::vector<std::string> PageArgs;
};

static void Usage() {
  std::fprintf(stderr,
               "usage: lorvane [--home DIR] [--port N] [--no-browser]\n"
               "       lorvane [--home DIR] page (--chapter ID | --history ID | --exam S:N,...)\n");
}

// False (after printing why) when the command line is not understood.
static bool ParseOptions(int argc, char** argv, TAppOptions& Opt) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--home" && i + 1 < argc) {
      Opt.Home = argv[++i];
    } else if (a.rfind("--home=", 0) == 0) {
      Opt.Home = a.substr(7);
    } else if (a == "--no-browser") {
      Opt.NoBrowser = true;
    } else if (a == "--port" && i + 1 < argc) {
      if (!TryStrToInt(argv[++i], Opt.Port) || Opt.Port < 0 || Opt.Port > 65535) {
        std::fprintf(stderr, "lorvane: bad port '%s'\n", argv[i]);
        return false;
      }
    } else if (a == "page") {
      // The rest belongs to the page command; --home may still follow.
      Opt.Page = true;
      for (++i; i < argc; ++i) {
        std::string p = argv[i];
        if (p == "--home" && i + 1 < argc) Opt.Home = argv[++i];
        else Opt.PageArgs.push_back(p);
      }
    } else if (a == "-h" || a == "--help") {
      Usage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "lorvane: unknown option '%s'\n", a.c_str());
      Usage();
      return false;
    }
  }
  return true;
}

// Blocks SIGINT and SIGTERM in every thread started from here on, so that
// only the waiting loop receives them.
static void BlockStopSignals(sigset_t& Set) {
  sigemptyset(&Set);
  sigaddset(&Set, SIGINT);
  sigaddset(&Set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &Set, nullptr);
}

// The program's run: until SIGINT or SIGTERM, or until its last window has
// closed.
static void RunUntilStopped(const sigset_t& Set, const TWindowWatch& Windows) {
  const timespec tick{0, 250 * 1000 * 1000};
  while (true) {
    if (sigtimedwait(&Set, nullptr, &tick) > 0) return;
    if (Windows.AllClosed(TWindowWatch::TClock::now())) {
      std::printf("程序窗口已关闭，程序结束。\n");
      return;
    }
  }
}

// Opens the window, or says on the terminal why none came up.
static bool OpenWindow(const std::string& Address) {
  if (!HasDisplay()) {
    std::fprintf(stderr, "lorvane: 没有图形界面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置），无法打开程序窗口。\n"
                         "请在浏览器中打开：%s\n", Address.c_str());
    return false;
  }
  const TBrowserLaunch r = OpenBrowserWindow(Address, 820, 500);
  if (r.Opened) return true;
  std::fprintf(stderr, "lorvane: 无法打开程序窗口：\n");
  for (const std::string& why : r.Reasons) std::fprintf(stderr, "  %s\n", why.c_str());
  std::fprintf(stderr, "请在浏览器中打开：%s\n", Address.c_str());
  return false;
}

int main(int argc, char** argv) {
  TAppOptions opt;
  if (!ParseOptions(argc, argv, opt)) return 2;

  sigset_t stopSignals;
  BlockStopSignals(stopSignals);

  StartUp(opt.Home);
  const TStartupReport& report = StartupReport();

  if (opt.Page) {
    const int rc = report.Failed() ? 1 : RunPageCommand(opt.PageArgs);
    DoneGlobe();
    return rc;
  }

  if (Globe) {
    std::printf("%s\n", Globe->Title().c_str());
    std::printf("  installation: %s\n", Globe->AppPath.c_str());
    std::printf("  database:     %s\n", Globe->DbFileName.c_str());
    std::printf("  pages:        %s\n", Globe->MenuPath.c_str());
    std::printf("  images:       %s\n", Globe->ImagePath.c_str());
    std::printf("  help:         %s\n", Globe->HelpFile.c_str());
    if (Globe->AlreadyRunning) std::printf("  (another instance is running)\n");
  } else {
    std::printf("  installation: %s\n", StartupHome().c_str());
  }
  // The day's first start copies the learner's data aside; a failure must
  // not keep the learner from working, so it is only reported.
  if (Globe && !report.Failed()) {
    try {
      const std::string backup = AutoBackupAtStart(Globe->DbFileName);
      if (!backup.empty()) std::printf("  backup:       %s\n", backup.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "lorvane: automatic backup failed: %s\n", e.what());
    }
  }

  TApiRegistry operations;
  RegisterAllOperations(operations);
  TWebServer server(operations, StartupHome() + "Menu/");
  // Without usable pages the window can only be told why, on a page of its
  // own; the program ends once that has been shown.
  const bool builtInPage = report.Failed() && !PagesUsable(StartupHome());
  if (builtInPage) server.SetFallbackPage(StartupFaultPage(report), [] { ::kill(::getpid(), SIGTERM); });
  TWindowWatch windows;
  server.SetOnWindowEvent([&windows](const std::string& Event, const std::string& Id) {
    if (Event == "bye") windows.Bye(Id, TWindowWatch::TClock::now());
    else windows.Beat(Id, TWindowWatch::TClock::now());
  });
  if (!server.Start(opt.Port)) {
    std::fprintf(stderr, "lorvane: cannot listen on 127.0.0.1:%d\n", opt.Port);
    DoneGlobe();
    return 1;
  }
  // "[close]" ends the run the way a stop signal does.
  server.SetOnStopRequested([] { ::kill(::getpid(), SIGTERM); });
  std::printf("  address:      %s\n", server.Address().c_str());
  std::fflush(stdout);
  // With --no-browser the learner opens the address himself.
  const bool window = opt.NoBrowser || OpenWindow(server.Address());

  // A start-up that failed with no window to show it in has said all it
  // can on the terminal.
  if (window || !report.Failed() || report.Fault == TStartupFault::AppInfoCount)
    RunUntilStopped(stopSignals, windows);

  server.Stop();
  DoneGlobe();
  return report.Failed() && report.Fault != TStartupFault::AppInfoCount ? 1 : 0;
}
