// clsStartupPage: the plain page shown when start-up failed so badly that
// the program's own pages (Menu/) cannot be used.
#pragma once

#include <string>

#include "shell/clsStartupReport.h"

/// A complete HTML page (no script, inline style only) that says in Chinese
/// that the program cannot start, with the fault's message, the file or
/// folder and the cause, all escaped.
std::string StartupFaultPage(const TStartupReport& Report);
