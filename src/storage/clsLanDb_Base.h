// clsLanDb_Base: the abstract operations every database connection offers.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "shell/dtTest.h"
#include "storage/clsLanDataSet.h"

/// Abstract database connection. A concrete class opens its connection in its
/// constructor (taking the database file name) and closes it when freed.
/// Every failure of an operation throws (ESQLiteException for SQLite).
class TLanDb_Base {
 public:
  virtual ~TLanDb_Base() = default;
  TLanDb_Base(const TLanDb_Base&) = delete;
  TLanDb_Base& operator=(const TLanDb_Base&) = delete;

  /// Runs the query and returns all its rows at once.
  virtual std::unique_ptr<TLanDataSet> GetDataSet(const std::string& SQL) = 0;
  /// Runs one statement to its end; returns true (failures throw).
  virtual bool ExecSQL(const std::string& SQL) = 0;
  virtual void BeginTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  /// Binds the whole stream as a blob to the SQL's first "?".
  virtual void UpdateBlob(const std::string& SQL, std::istream& Stream) = 0;
  /// Runs every statement of SQL with Params bound as texts to ?1, ?2, ...
  virtual void ExecSQLParams(const std::string& SQL, const TArrPChar& Params) = 0;
  virtual void Vacuum() = 0;

 protected:
  TLanDb_Base() = default;
};
