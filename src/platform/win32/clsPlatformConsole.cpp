// clsPlatformConsole on Windows: the UTF-16 command line split by the
// system's own rules, and the console switched to UTF-8 output.
#include "platform/clsPlatformConsole.h"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "platform/win32/clsPlatformWide.h"

std::vector<std::string> PlatformArguments(int Argc, char** Argv) {
  int n = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  std::vector<std::string> args;
  if (!wide) {
    // Without the system's copy the 8-bit one is all there is.
    for (int i = 0; i < Argc; ++i) args.emplace_back(Argv[i]);
    return args;
  }
  for (int i = 0; i < n; ++i) args.push_back(platform_win32::Utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

void UseUtf8Console() { ::SetConsoleOutputCP(CP_UTF8); }
