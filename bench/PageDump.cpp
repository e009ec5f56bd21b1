// lorvane_pagedump: "lorvane page" for an installation folder without the
// rest of the program's start-up: lorvane_pagedump HOME page-arguments...
// The bank must be unlocked (as a bank built with --no-lock, or a running
// installation's copy).
#include <iostream>
#include <string>
#include <vector>

#include "shell/clsGlobe.h"
#include "testbuild/PageCommand.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: lorvane_pagedump HOME --chapter ID | --history ID | --exam STYLEID:COUNT,...\n";
    return 2;
  }
  SetGlobeForHome(argv[1]);
  std::vector<std::string> Args(argv + 2, argv + argc);
  int Rc = RunPageCommand(Args);
  DoneGlobe();
  return Rc;
}
