// clsPlatformWindow: what the system offers to show the program's window —
// whether there is a screen, which browsers can open an address as an app
// window, the desktop's own way to open an address, and a message box.
#pragma once

#include <string>
#include <vector>

/// True when a graphical session is there to show a window: on Linux
/// $DISPLAY or $WAYLAND_DISPLAY set and not empty; always on Windows.
bool PlatformHasDisplay();

/// The executable Name in the folders of PathVar (a $PATH text, folders
/// split by the system's separator), "" when none. A Name with a folder in
/// it is taken as it is when executable. The current folder is never
/// searched. On Windows a Name without ".exe" is also tried with it.
std::string FindOnPath(const std::string& Name, const std::string& PathVar);

/// Every installed browser that opens an address as an app window
/// (--app=URL) and prints a page headless (--headless --print-to-pdf=), in
/// the order to try them, the same program only once. Linux: chromium,
/// chromium-browser, google-chrome on PathVar. Windows: Microsoft Edge, then
/// Chrome, each found through the App Paths registry key (this machine's,
/// then this user's) or its usual folder under Program Files (PathVar is
/// not used).
std::vector<std::string> AppModeBrowsers(const std::string& PathVar);

/// The names of the browsers AppModeBrowsers looks for, in its order, for
/// a message saying none was found.
std::vector<std::string> AppModeBrowserNames();

/// The program that opens an address in the desktop's default browser when
/// it is a command of its own: xdg-open on PathVar on Linux; "" when there
/// is none or the system opens addresses with a call (OpenWithSystem).
std::string DesktopOpener(const std::string& PathVar);

/// The name of the program DesktopOpener looks for ("xdg-open"); "" where
/// the system opens addresses with a call.
std::string DesktopOpenerName();

/// True where the system opens an address in the default browser with a
/// call of its own (OpenWithSystem; Windows), false where the desktop's
/// opener is a program (DesktopOpener).
bool SystemOpensAddresses();

/// Opens URL in the default browser through the system's own call (Windows:
/// the shell's "open"). Returns "" once it has gone to the browser, else why
/// not (Chinese), also where SystemOpensAddresses is false.
std::string OpenWithSystem(const std::string& URL);

/// Shows Text in a message box with Caption, returning when the learner
/// has closed it, on systems whose programs are started from the desktop
/// without a terminal (Windows); does nothing elsewhere, where the
/// terminal's error output says it.
void ShowMessageBox(const std::string& Caption, const std::string& Text);
