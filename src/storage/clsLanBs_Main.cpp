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

// The connection of the outermost TMainDbShare of this thread.
thread_local sqlite3* SharedMainDb = nullptr;

}  // namespace

TLanBs_Main::TLanBs_Main() : TLanBs_Base(MainDbFileName(), SharedMainDb) {}

TMainDbShare::TMainDbShare() {
  if (SharedMainDb) return;
  own_ = std::make_unique<TLanBs_Base>(MainDbFileName());
  SharedMainDb = own_->Handle();
}

TMainDbShare::~TMainDbShare() {
  if (own_) SharedMainDb = nullptr;
}
