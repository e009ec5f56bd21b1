// clsLanBs_Main: opening the main database named by Globe.
#include "storage/clsLanBs_Main.h"

#include <cassert>
#include <stdexcept>

#include "shell/clsGlobe.h"

namespace {

const std::string& MainDbFileName() {
  assert(Globe && "Globe is created at start-up before any table object");
  if (!Globe) throw std::logic_error("Globe is not set: the main database is unknown");
  return Globe->DbFileName;
}

}  // namespace

TLanBs_Main::TLanBs_Main() : TLanBs_Base(MainDbFileName()) {}
