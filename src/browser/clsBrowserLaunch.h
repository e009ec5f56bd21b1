// clsBrowserLaunch: opening the program's address as its window.
#pragma once

#include <string>
#include <vector>

/// True when a graphical session is there to show a window ($DISPLAY or
/// $WAYLAND_DISPLAY set and not empty).
bool HasDisplay();

/// The command that opens URL as the program's window: Chromium's app mode
/// (a window without tabs or address bar, Width x Height) when Chromium is
/// installed (ChromiumPath executable), else xdg-open. Empty when neither
/// exists.
std::vector<std::string> BrowserCommand(const std::string& URL, int Width, int Height,
                                        const std::string& ChromiumPath = "/usr/bin/chromium");

/// Starts the command of BrowserCommand in the background, detached from
/// this process (its output discarded). False when it could not be started.
bool OpenBrowserWindow(const std::string& URL, int Width, int Height);
