// clsLanBs_Main: a connection to the program's main database (Globe's
// DbFileName); every table and catalogue class derives from it.
#pragma once

#include "storage/clsLanBs_Base.h"

#include <memory>

class TLanBs_Main : public TLanBs_Base {
 public:
  /// Opens Globe->DbFileName; Globe must exist. Throws as TLanDb_SQLite.
  /// Inside a TMainDbShare of this thread: uses the share's connection.
  TLanBs_Main();
};

/// While one lives on a thread, every TLanBs_Main made on that thread uses
/// its one connection to the main database instead of opening its own: work
/// that makes many table objects in a row (the building of one page) opens
/// the file and reads its schema once. Only for reading work: the objects
/// share one transaction state. Nested shares use the outer one. Throws as
/// TLanDb_SQLite when the connection cannot be opened.
class TMainDbShare {
 public:
  TMainDbShare();
  ~TMainDbShare();
  TMainDbShare(const TMainDbShare&) = delete;
  TMainDbShare& operator=(const TMainDbShare&) = delete;

 private:
  std::unique_ptr<TLanBs_Base> own_;  // null in a nested share
};
