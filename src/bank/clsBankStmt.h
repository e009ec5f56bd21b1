// clsBankStmt: a prepared SQLite statement of the bank tool — prepared once,
// bound and stepped many times, finalized with its owner. The tool writes and
// scans whole banks, where the access layer's result sets would copy
// everything.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

class TBankStmt {
 public:
  /// Prepares SQL (one statement). Throws ESQLiteException with SQLite's
  /// message when it does not prepare (an unknown table or column).
  TBankStmt(sqlite3* Db, const std::string& SQL);
  ~TBankStmt();
  TBankStmt(const TBankStmt&) = delete;
  TBankStmt& operator=(const TBankStmt&) = delete;

  /// Parameters count from 1.
  TBankStmt& Bind(int Index, long long Value);
  TBankStmt& Bind(int Index, int Value) { return Bind(Index, static_cast<long long>(Value)); }
  TBankStmt& Bind(int Index, double Value);
  TBankStmt& Bind(int Index, const std::string& Value);
  TBankStmt& Bind(int Index, const char* Value) { return Bind(Index, std::string(Value)); }

  /// Runs a statement that returns no row, then resets it for the next binding.
  void Exec();
  /// Next row of a query; false at the end. Throws ESQLiteException.
  bool Step();
  /// Makes a query ready to be bound and stepped again from its first row
  /// (bindings are kept until bound anew).
  void Reset();
  long long Int(int Col) const;
  double Float(int Col) const;
  std::string Text(int Col) const;  // NULL gives ""
  bool IsNull(int Col) const;
  int Columns() const;  // columns of a result row

 private:
  [[noreturn]] void Raise(const char* What) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string sql_;
};

/// Runs SQL that returns no rows (several statements allowed). Throws ESQLiteException.
void BankExec(sqlite3* Db, const std::string& SQL);
