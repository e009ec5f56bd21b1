// clsPlatformConsole on POSIX: arguments and terminal are UTF-8 already.
#include "platform/clsPlatformConsole.h"

std::vector<std::string> PlatformArguments(int Argc, char** Argv) {
  std::vector<std::string> args;
  for (int i = 0; i < Argc; ++i) args.emplace_back(Argv[i]);
  return args;
}

void UseUtf8Console() {}
