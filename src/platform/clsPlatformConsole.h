// clsPlatformConsole: the program's command line and its terminal in UTF-8,
// the one encoding of every text inside the program.
#pragma once

#include <string>
#include <vector>

/// The program's arguments as UTF-8, the program's name first. On Linux
/// they are argv as given; on Windows they are read from the command line
/// the system keeps in UTF-16, so names in any script (a --home folder, a
/// bank file) arrive whole.
std::vector<std::string> PlatformArguments(int Argc, char** Argv);

/// Makes the terminal show the program's UTF-8 output as such (Windows
/// switches its console to UTF-8; a Linux terminal already is).
void UseUtf8Console();

/// PlatformArguments in the shape main's own arguments have, for a parser
/// that takes argc and argv; valid while the object lives.
class TUtf8Arguments {
 public:
  TUtf8Arguments(int Argc, char** Argv) : args_(PlatformArguments(Argc, Argv)) {
    for (std::string& a : args_) ptrs_.push_back(a.data());
    ptrs_.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(args_.size()); }
  char** Values() { return ptrs_.data(); }

 private:
  std::vector<std::string> args_;
  std::vector<char*> ptrs_;
};
