// clsLanDb_SQLite: the database operations on one SQLite connection, and the
// exception every database failure raises.
#pragma once

#include <stdexcept>
#include <string>

#include "storage/clsLanDb_Base.h"

struct sqlite3;
struct sqlite3_stmt;

/// Every failure of the access layer. Messages: "Failed to open database",
/// "Error executing SQL", "Could not prepare SQL statement", "Error executing
/// SQL statement", "Could not retrieve data", followed by
/// ` "<SQL>" : <library message>` when SQLite reports an error code; and
/// "SQL must include a ? parameter", "Transaction already open", "Error
/// binding blob to database", "不能将'%s'转换为逻辑值".
class ESQLiteException : public std::runtime_error {
 public:
  explicit ESQLiteException(const std::string& Msg, int Code = 0) : std::runtime_error(Msg), Code(Code) {}
  /// SQLite's primary result code (SQLITE_BUSY, SQLITE_FULL ...) when the
  /// library reported the failure, else 0: what callers tell the learner.
  int Code = 0;
};

/// How long a statement waits for a lock that another connection or process
/// holds (e.g. a BEGIN EXCLUSIVE in another program) before it fails with
/// "database is locked". Applies to connections opened afterwards.
inline constexpr int DefaultBusyTimeoutMs = 5000;
void SetBusyTimeout(int Milliseconds);
int BusyTimeout();

/// One SQLite connection, open from construction to destruction. Opening
/// creates a missing file (like sqlite3_open). The connection may be used
/// from any thread, one thread at a time.
class TLanDb_SQLite : public TLanDb_Base {
 public:
  /// Opens DbFileName (UTF-8 path) and runs "PRAGMA SYNCHRONOUS=NORMAL;" and
  /// "PRAGMA temp_store = MEMORY;". Throws ESQLiteException
  /// "Failed to open database \"<file>\" : <message>".
  explicit TLanDb_SQLite(const std::string& DbFileName);
  /// With Borrowed set: works on that open connection of DbFileName instead
  /// of opening one, and leaves it open (and its transaction alone) at the
  /// end; its owner keeps it alive longer than this object. Without: as above.
  TLanDb_SQLite(const std::string& DbFileName, sqlite3* Borrowed);
  /// Rolls back an open transaction, then closes the connection.
  ~TLanDb_SQLite() override;

  /// Runs only the first statement of SQL. Field types come from the declared
  /// column types ("INTEGER", "BOOLEAN", "NUMERIC"/"FLOAT"/"DOUBLE"/"REAL",
  /// "BLOB", anything else text), exactly as written; a column without a
  /// declared type takes the storage class of its first row's value (NULL:
  /// text). A BOOLEAN value other than TRUE/FALSE (any case, blanks trimmed)
  /// or a number throws "不能将'%s'转换为逻辑值".
  std::unique_ptr<TLanDataSet> GetDataSet(const std::string& SQL) override;
  /// As GetDataSet, with Params bound as texts to ?1, ?2, ... of the query
  /// (for texts that come from outside: they never become SQL).
  std::unique_ptr<TLanDataSet> GetDataSetParams(const std::string& SQL, const TArrPChar& Params);
  /// Runs only the first statement of SQL; it must run to completion
  /// (a statement returning a row fails with "Error executing SQL statement").
  bool ExecSQL(const std::string& SQL) override;
  /// "Transaction already open" when one is open on this connection.
  void BeginTransaction() override;
  void Commit() override;
  /// Does nothing when SQLite has already ended the transaction itself.
  void Rollback() override;
  void UpdateBlob(const std::string& SQL, std::istream& Stream) override;
  /// SQL must contain a "?". Every statement of SQL gets the same Params.
  /// Blanks after the last ";" count as one more (empty) statement and fail
  /// with "Could not prepare SQL statement": end the SQL at its last ";".
  void ExecSQLParams(const std::string& SQL, const TArrPChar& Params) override;
  void Vacuum() override;

  bool InTransaction() const { return inTrans_; }
  const std::string& DbFileName() const { return fileName_; }
  /// The raw connection, for code that needs an SQLite call this class does
  /// not offer. Owned by this object.
  sqlite3* Handle() const { return db_; }

 protected:
  /// Throws ESQLiteException with Msg, followed by ` "<SQL>" : <message>`
  /// when the connection reports an error code.
  [[noreturn]] void RaiseError(const std::string& Msg, const std::string& SQL) const;

 private:
  void Open(const std::string& DbFileName);
  /// Prepares the first statement of Text[0..Len) and binds Params to its
  /// parameters, in order, as text (extra ones are ignored, missing ones stay
  /// NULL). Returns the statement, which the caller finalizes; *Tail (when
  /// given) points after it. Throws ESQLiteException naming SQL on failure.
  sqlite3_stmt* PrepareBound(const char* Text, int Len, const std::string& SQL, const TArrPChar& Params,
                             const char** Tail = nullptr) const;

  sqlite3* db_ = nullptr;
  std::string fileName_;
  bool inTrans_ = false;
  bool borrowed_ = false;
};
