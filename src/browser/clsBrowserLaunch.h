// clsBrowserLaunch: opening the program's address as its window.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// True when a graphical session is there to show a window
/// (PlatformHasDisplay).
bool HasDisplay();

/// Every Chromium-like browser installed, in the order tried
/// (AppModeBrowsers: on Linux chromium, chromium-browser, google-chrome on
/// PathVar, the same program under two names only once; on Windows
/// Microsoft Edge, then Chrome).
std::vector<std::string> FindChromiums(const std::string& PathVar);

/// The names FindChromiums looks for, as a list in a message: "a、b 或 c".
std::string ChromiumNames();

/// The commands to try, in order, to open URL as the program's window:
/// every browser FindChromiums finds, in app mode (a window without tabs or
/// address bar, Width x Height), with --no-sandbox only when AsRoot, since
/// Chromium refuses root without it; then the desktop's opener when it is a
/// program (xdg-open on Linux). Empty when none is installed.
std::vector<std::vector<std::string>> BrowserCommands(const std::string& URL, int Width, int Height,
                                                      const std::string& PathVar, bool AsRoot);

/// How one started command fared.
struct TLaunchOutcome {
  bool Opened = false;  // still running after the wait, or ended with 0
  std::string Reason;   // when not opened: why (Chinese, with its last error line)
};

/// Starts Argv detached from this process (own session, default signal
/// mask, output discarded, errors to us) and watches it for Wait: a child still running
/// then, or one that ended with status 0 (a browser that handed the window
/// to one already running; xdg-open), has opened the window. A child that
/// could not be started or ended otherwise has not; its last line on stderr
/// goes into the reason.
TLaunchOutcome LaunchAndWatch(const std::vector<std::string>& Argv, std::chrono::milliseconds Wait);

/// What OpenBrowserWindow did.
struct TBrowserLaunch {
  bool Opened = false;
  std::string Command;               // the program that opened the window
  std::vector<std::string> Reasons;  // why each one tried before failed
};

/// Tries BrowserCommands($PATH, running as root or not) one after the other
/// until one opens the window, then, where the system opens an address with
/// a call of its own (Windows), the default browser that way. Each gets the
/// address NextURL gives for it: the address goes on a command line every
/// user can read, so it carries a key that opens once, and a browser that
/// failed may have used it up.
TBrowserLaunch OpenBrowserWindow(const std::function<std::string()>& NextURL, int Width, int Height,
                                 std::chrono::milliseconds Wait = std::chrono::milliseconds(1500));
