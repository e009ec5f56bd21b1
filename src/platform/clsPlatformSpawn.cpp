// clsPlatformSpawn, the part every system shares: the quoting of a Windows
// command line, a pure function so it is tested on every system.
#include "platform/clsPlatformSpawn.h"

namespace {

bool NeedsQuotes(const std::string& Arg) { return Arg.empty() || Arg.find_first_of(" \t\n\v\"") != std::string::npos; }

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string>& Argv) {
  std::string line;
  for (size_t i = 0; i < Argv.size(); ++i) {
    const std::string& arg = Argv[i];
    if (i > 0) line += ' ';
    if (i == 0) {
      // The program's name ends at the next quote, backslashes and all.
      line += NeedsQuotes(arg) ? "\"" + arg + "\"" : arg;
      continue;
    }
    if (!NeedsQuotes(arg)) {
      line += arg;
      continue;
    }
    line += '"';
    size_t slashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++slashes;
        continue;
      }
      // Backslashes before a quote escape: each one written twice, then the
      // quote escaped too. Elsewhere they stand for themselves.
      if (c == '"') line.append(slashes * 2 + 1, '\\');
      else
        line.append(slashes, '\\');
      slashes = 0;
      line += c;
    }
    // Before the closing quote they would escape it.
    line.append(slashes * 2, '\\');
    line += '"';
  }
  return line;
}
