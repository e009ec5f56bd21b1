// clsBrowserLaunch: opening the program's address as its window.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

/// True when a graphical session is there to show a window ($DISPLAY or
/// $WAYLAND_DISPLAY set and not empty).
bool HasDisplay();

/// The executable Name in the folders of PathVar (a $PATH text), "" when
/// none. A Name with a "/" is taken as it is when executable.
std::string FindOnPath(const std::string& Name, const std::string& PathVar);

/// Every Chromium found on PathVar, in the order tried: chromium,
/// chromium-browser, google-chrome (the same program found under two names
/// only once).
std::vector<std::string> FindChromiums(const std::string& PathVar);

/// The commands to try, in order, to open URL as the program's window:
/// every Chromium found on PathVar (chromium, chromium-browser,
/// google-chrome; the same program found twice only once) in app mode
/// (a window without tabs or address bar, Width x Height), with
/// --no-sandbox only when AsRoot, since Chromium refuses root without it;
/// then xdg-open. Empty when none is installed.
std::vector<std::vector<std::string>> BrowserCommands(const std::string& URL, int Width, int Height,
                                                      const std::string& PathVar, bool AsRoot);

/// How one started command fared.
struct TLaunchOutcome {
  bool Opened = false;  // still running after the wait, or ended with 0
  std::string Reason;   // when not opened: why (Chinese, with its last error line)
};

/// Starts Argv detached from this process (own session, default signal
/// mask, stdout discarded) and watches it for Wait: a child still running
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
/// until one opens the window. Each gets the address NextURL gives for it:
/// the address goes on a command line every user can read, so it carries a
/// key that opens once, and a browser that failed may have used it up.
TBrowserLaunch OpenBrowserWindow(const std::function<std::string()>& NextURL, int Width, int Height,
                                 std::chrono::milliseconds Wait = std::chrono::milliseconds(1500));
