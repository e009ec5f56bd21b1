// clsBankStmt: prepared statements of the bank tool.
#include "bank/clsBankStmt.h"

#include <sqlite3.h>

#include "storage/clsLanDb_SQLite.h"

// A failed prepare throws out of the constructor, so the destructor never runs for it; stmt_ is
// still null at that point.
TBankStmt::TBankStmt(sqlite3* Db, const std::string& SQL) : db_(Db), sql_(SQL) {
  if (sqlite3_prepare_v2(db_, sql_.c_str(), static_cast<int>(sql_.size()), &stmt_, nullptr) != SQLITE_OK)
    Raise("Could not prepare SQL statement");
}

TBankStmt::~TBankStmt() { sqlite3_finalize(stmt_); }

void TBankStmt::Raise(const char* What) const {
  // The message carries the SQL text and SQLite's latest error for this connection, so a failing
  // bind or step names the statement that failed.
  throw ESQLiteException(std::string(What) + " \"" + sql_ + "\" : " + sqlite3_errmsg(db_));
}

TBankStmt& TBankStmt::Bind(int Index, long long Value) {
  if (sqlite3_bind_int64(stmt_, Index, Value) != SQLITE_OK) Raise("Could not bind");
  return *this;
}

TBankStmt& TBankStmt::Bind(int Index, double Value) {
  if (sqlite3_bind_double(stmt_, Index, Value) != SQLITE_OK) Raise("Could not bind");
  return *this;
}

TBankStmt& TBankStmt::Bind(int Index, const std::string& Value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so Value may go away before Exec or Step. The
  // explicit length keeps any embedded zero bytes.
  if (sqlite3_bind_text(stmt_, Index, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    Raise("Could not bind");
  return *this;
}

void TBankStmt::Exec() {
  int rc = sqlite3_step(stmt_);
  // Resetting before the check leaves the statement reusable even after a failed step; the
  // bindings stay until they are bound anew.
  sqlite3_reset(stmt_);
  if (rc != SQLITE_DONE) Raise("Error executing SQL statement");
}

bool TBankStmt::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Raise never returns, so nothing follows it.
  Raise("Could not retrieve data");
}

void TBankStmt::Reset() { sqlite3_reset(stmt_); }

long long TBankStmt::Int(int Col) const { return sqlite3_column_int64(stmt_, Col); }

double TBankStmt::Float(int Col) const { return sqlite3_column_double(stmt_, Col); }

std::string TBankStmt::Text(int Col) const {
  const unsigned char* p = sqlite3_column_text(stmt_, Col);
  // A NULL column gives no pointer and becomes "". The length comes from sqlite3_column_bytes,
  // read after the text, so embedded zero bytes survive.
  if (!p) return std::string();
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, Col)));
}

int TBankStmt::Columns() const { return sqlite3_column_count(stmt_); }

bool TBankStmt::IsNull(int Col) const { return sqlite3_column_type(stmt_, Col) == SQLITE_NULL; }

void BankExec(sqlite3* Db, const std::string& SQL) {
  char* err = nullptr;
  // sqlite3_exec runs every statement in the text. When it sets no message, the connection's error
  // is used instead.
  if (sqlite3_exec(Db, SQL.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errmsg(Db);
    sqlite3_free(err);
    throw ESQLiteException("Error executing SQL \"" + SQL + "\" : " + msg);
  }
}
