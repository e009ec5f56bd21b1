// clsLanBs_Main: a connection to the program's main database (Globe's
// DbFileName); every table and catalogue class derives from it.
#pragma once

#include "storage/clsLanBs_Base.h"

class TLanBs_Main : public TLanBs_Base {
 public:
  /// Opens Globe->DbFileName; Globe must exist. Throws as TLanDb_SQLite.
  TLanBs_Main();
};
