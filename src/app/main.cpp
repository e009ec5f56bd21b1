// lorvane: start-up, the run until a stop request, and shutdown.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "browser/ApiList.h"
#include "browser/clsBrowserLaunch.h"
#include "browser/clsPagePrint.h"
#include "browser/clsStartupPage.h"
#include "browser/clsWebServer.h"
#include "browser/clsWindowWatch.h"
#include "platform/clsPlatformConsole.h"
#include "platform/clsPlatformEnding.h"
#include "platform/clsPlatformWindow.h"
#include "shell/clsGlobe.h"
#include "shell/clsStartupReport.h"
#include "shell/prg.h"
#include "storage/clsAutoBackup.h"
#include "storage/clsStartup.h"
#include "testbuild/PageCommand.h"

// Command-line options of lorvane.
struct TAppOptions {
  std::string Home;        // --home DIR: the installation folder (default: the learner's data folder)
  std::string Bank;        // --bank NAME|FILE: a bank of the library by name, or a bank file used as it is
  bool NoBrowser = false;  // --no-browser: only print the address
  int Port = 0;            // --port N: 0 = a free port
  bool Page = false;       // "page ...": print a test page and end
  std::vector<std::string> PageArgs;
};

// Reads the command line into Opt. Returns -1 to go on, else the exit status
// (0 after --help, 2 after a line that is not understood, with the reason and
// the usage printed).
static int ParseOptions(int argc, char** argv, TAppOptions& Opt) {
  CLI::App app{"知行题苑: practise for a written exam from a question bank.", "lorvane"};
  // A path such as /home/x/bank.db is an argument, never a "/option" switch.
  app.allow_windows_style_options(false);
  app.add_option("--home", Opt.Home, "installation folder (default: the learner's data folder)");
  app.add_option("--bank", Opt.Bank,
                 "open this bank: a name from the bank library (题库管理), or a bank file used as it is\n"
                 "(not added to the library); the library's choice for the next start stays");
  app.add_option("--port", Opt.Port, "port on 127.0.0.1 (default: a free one)")->check(CLI::Range(0, 65535));
  app.add_flag("--no-browser", Opt.NoBrowser, "only print the address, open no window");
  CLI::App* page =
      app.add_subcommand("page",
                         "print a test page and end: --chapter ID | --history ID | --exam S:N,... [--range R]\n"
                         "[--pdf OUT.pdf [--answers end|hidden]] (a worksheet printed to PDF)");
  // The page command reads its own options (RunPageCommand); --home may stand
  // before or after the word page.
  page->allow_extras();
  page->add_option("--home", Opt.Home, "installation folder (default: the learner's data folder)");
  page->add_option("--bank", Opt.Bank, "the bank: a name from the bank library, or a bank file");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);  // prints the help, or the fault and the usage
    return status == 0 ? 0 : 2;
  }
  Opt.Page = page->parsed();
  if (Opt.Page) Opt.PageArgs = page->remaining();
  return -1;
}

// The program's run: until the system asks it to end (a stop signal, Ctrl+C,
// the console closed, logging off) or it asks itself, or until its last
// window has closed.
static void RunUntilStopped(const TWindowWatch& Windows) {
  while (true) {
    if (WaitForEndRequest(std::chrono::milliseconds(250))) return;
    if (Windows.AllClosed(TWindowWatch::TClock::now())) {
      std::printf("程序窗口已关闭，程序结束。\n");
      return;
    }
  }
}

// Opens the window, or says on the terminal why none came up. The browser
// is given a start key that opens once (its command line is readable by
// every user); the terminal, which is the learner's own, gets the address
// with the secret.
static bool OpenWindow(TWebServer& Server) {
  const std::string address = Server.Address();
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "lorvane: 没有图形界面（DISPLAY 和 WAYLAND_DISPLAY 都没有设置），无法打开程序窗口。\n"
                 "请在浏览器中打开：%s\n",
                 address.c_str());
    return false;
  }
  const TBrowserLaunch r = OpenBrowserWindow([&Server] { return Server.NewStartAddress(); }, 820, 500);
  if (r.Opened) return true;
  std::string text = "无法打开程序窗口：\n";
  for (const std::string& why : r.Reasons) text += "  " + why + "\n";
  text += "请在浏览器中打开：" + address + "\n";
  std::fprintf(stderr, "lorvane: %s", text.c_str());
  // Started from the desktop there is no terminal to read this on.
  ShowMessageBox("提示", text);
  return false;
}

int main(int argc, char** argv) {
  CatchEndRequests();
  UseUtf8Console();
  TUtf8Arguments args(argc, argv);
  TAppOptions opt;
  if (const int status = ParseOptions(args.Count(), args.Values(), opt); status >= 0) return status;

  StartUp(opt.Home, opt.Bank);
  const TStartupReport& report = StartupReport();

  if (opt.Page) {
    const int rc =
        report.Failed() ? 1 : RunPageCommand(opt.PageArgs, [](const std::string& Html, const std::string& Pdf) {
          return PrintPageToPdf(Html, Pdf);
        });
    DoneGlobe();
    EndingFinished();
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
  if (builtInPage) server.SetFallbackPage(StartupFaultPage(report), [] { RequestEnd(); });
  TWindowWatch windows;
  server.SetOnWindowEvent([&windows](const std::string& Event, const std::string& Id) {
    if (Event == "bye") windows.Bye(Id, TWindowWatch::TClock::now());
    else
      windows.Beat(Id, TWindowWatch::TClock::now());
  });
  if (!server.Start(opt.Port)) {
    std::fprintf(stderr, "lorvane: cannot listen on 127.0.0.1:%d\n", opt.Port);
    DoneGlobe();
    EndingFinished();
    return 1;
  }
  // "[close]" ends the run the way a stop signal does.
  server.SetOnStopRequested([] { RequestEnd(); });
  std::printf("  address:      %s\n", server.Address().c_str());
  std::fflush(stdout);
  // With --no-browser the learner opens the address himself.
  const bool window = opt.NoBrowser || OpenWindow(server);

  // A start-up that failed with no window to show it in has said all it
  // can on the terminal.
  if (window || !report.Failed() || report.Fault == TStartupFault::AppInfoCount) RunUntilStopped(windows);

  server.Stop();
  DoneGlobe();
  EndingFinished();
  return report.Failed() && report.Fault != TStartupFault::AppInfoCount ? 1 : 0;
}
