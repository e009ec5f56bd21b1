// clsLanBs_Base: the base of the table classes — a connection plus the two
// key operations a table class may offer.
#pragma once

#include <string>

#include "storage/clsLanDb_SQLite.h"

class TLanBs_Base : public TLanDb_SQLite {
 public:
  using TLanDb_SQLite::TLanDb_SQLite;

  /// Largest key of the class's table, 0 when it is empty. Only classes that
  /// make new keys override it; calling it on another class is a programming
  /// error (asserts, or throws std::logic_error in a release build).
  virtual int GetMaxID();
  /// Deletes the row with that key. Same rule as GetMaxID.
  virtual void DeleteByID(int ID);

  /// "SELECT MAX([Key]) FROM [Table]" read as text: 0 when the table is
  /// empty, else the value. A new key is this plus 1.
  int GetTableMaxID(const std::string& Table, const std::string& Key);
};
