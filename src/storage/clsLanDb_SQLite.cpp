// clsLanDb_SQLite: the SQLite connection, statement running, result-set
// building and transactions.
#include "storage/clsLanDb_SQLite.h"

#include <sqlite3.h>

#include <atomic>
#include <iterator>
#include <new>

#include "shell/prg.h"

namespace {

// Column type codes of the result table: how a column's values are read.
enum TColumnCode { ccInteger = 1, ccFloat = 2, ccText = 3, ccBlob = 4, ccNull = 5, ccBoolean = 6 };

// The code of a declared type, compared exactly as written; 0 when the column
// has no declared type (an expression), so the first row decides.
int DeclaredCode(const char* Decl) {
  if (!Decl) return 0;
  std::string D = Decl;
  if (D == "INTEGER") return ccInteger;
  if (D == "BOOLEAN") return ccBoolean;
  if (D == "NUMERIC" || D == "FLOAT" || D == "DOUBLE" || D == "REAL") return ccFloat;
  if (D == "BLOB") return ccBlob;
  return ccText;
}

TLanFieldType FieldTypeOf(int Code) {
  switch (Code) {
    case ccInteger: return TLanFieldType::ftLargeInt;
    case ccFloat: return TLanFieldType::ftFloat;
    case ccBlob: return TLanFieldType::ftBlob;
    case ccBoolean: return TLanFieldType::ftBoolean;
    default: return TLanFieldType::ftMemo;
  }
}

std::string ColumnText(sqlite3_stmt* Stmt, int Col) {
  const unsigned char* P = sqlite3_column_text(Stmt, Col);
  if (!P) return std::string();
  return std::string(reinterpret_cast<const char*>(P), static_cast<size_t>(sqlite3_column_bytes(Stmt, Col)));
}

// Reads one value of the current row as a field of the given code.
TLanValue ReadValue(sqlite3_stmt* Stmt, int Col, int Code) {
  TLanValue V;
  int Storage = sqlite3_column_type(Stmt, Col);
  if (Storage == SQLITE_NULL) return V;  // NULL whatever the type (a boolean reads false)
  V.Null = false;
  switch (Code) {
    case ccInteger: V.Int = sqlite3_column_int64(Stmt, Col); break;
    case ccFloat: V.Float = sqlite3_column_double(Stmt, Col); break;
    case ccBlob: {
      const void* P = sqlite3_column_blob(Stmt, Col);
      int N = sqlite3_column_bytes(Stmt, Col);
      if (P && N > 0) V.Text.assign(static_cast<const char*>(P), static_cast<size_t>(N));
      break;
    }
    case ccBoolean:
      if (Storage == SQLITE_INTEGER || Storage == SQLITE_FLOAT) {
        // SQLite turns an unquoted DEFAULT FALSE into 0, so numbers occur.
        V.Bool = sqlite3_column_double(Stmt, Col) != 0;
      } else {
        std::string T = ColumnText(Stmt, Col);
        std::string U = UpperCase(Trim(T));
        if (U == TrueText) V.Bool = true;
        else if (U == FalseText)
          V.Bool = false;
        else
          throw ESQLiteException(Format("不能将'%s'转换为逻辑值", T));
      }
      break;
    default: V.Text = ColumnText(Stmt, Col); break;
  }
  return V;
}

// Finalises a statement on every path out of a scope.
struct TStmtGuard {
  sqlite3_stmt* Stmt = nullptr;
  ~TStmtGuard() {
    if (Stmt) sqlite3_finalize(Stmt);
  }
};

std::atomic<int> BusyTimeoutMs{DefaultBusyTimeoutMs};

}  // namespace

void SetBusyTimeout(int Milliseconds) { BusyTimeoutMs = Milliseconds; }
int BusyTimeout() { return BusyTimeoutMs; }

TLanDb_SQLite::TLanDb_SQLite(const std::string& DbFileName) : fileName_(DbFileName) { Open(DbFileName); }

void TLanDb_SQLite::Open(const std::string& DbFileName) {
  int Rc = sqlite3_open_v2(DbFileName.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  if (Rc != SQLITE_OK) {
    if (!db_) throw ESQLiteException(Format("Failed to open database \"%s\" : unknown error", DbFileName));
    std::string Msg = sqlite3_errmsg(db_);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw ESQLiteException(Format("Failed to open database \"%s\" : %s", DbFileName, Msg), Rc & 0xff);
  }
  // A bank that another program holds for a moment is waited for instead of
  // failing a save at once; even the pragmas below need its lock to compile.
  sqlite3_busy_timeout(db_, BusyTimeoutMs);
  try {
    ExecSQL("PRAGMA SYNCHRONOUS=NORMAL;");
    ExecSQL("PRAGMA temp_store = MEMORY;");
  } catch (...) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw;
  }
}

TLanDb_SQLite::TLanDb_SQLite(const std::string& DbFileName, sqlite3* Borrowed) : fileName_(DbFileName) {
  if (!Borrowed) {
    Open(DbFileName);
    return;
  }
  db_ = Borrowed;
  borrowed_ = true;
}

TLanDb_SQLite::~TLanDb_SQLite() {
  if (borrowed_) return;
  if (!db_) return;
  // Work of an unfinished transaction is never kept.
  if (inTrans_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db_);
}

void TLanDb_SQLite::RaiseError(const std::string& Msg, const std::string& SQL) const {
  if (const int Code = sqlite3_errcode(db_) & 0xff; Code != SQLITE_OK)
    throw ESQLiteException(Msg + " \"" + SQL + "\" : " + sqlite3_errmsg(db_), Code);
  throw ESQLiteException(Msg);
}

std::unique_ptr<TLanDataSet> TLanDb_SQLite::GetDataSet(const std::string& SQL) {
  return GetDataSetParams(SQL, TArrPChar());
}

std::unique_ptr<TLanDataSet> TLanDb_SQLite::GetDataSetParams(const std::string& SQL, const TArrPChar& Params) {
  TStmtGuard G;
  if (sqlite3_prepare_v2(db_, SQL.c_str(), static_cast<int>(SQL.size()), &G.Stmt, nullptr) != SQLITE_OK)
    RaiseError("Error executing SQL", SQL);
  if (!G.Stmt) RaiseError("Could not prepare SQL statement", SQL);
  int Bindable = sqlite3_bind_parameter_count(G.Stmt);
  for (int I = 0; I < Bindable && static_cast<size_t>(I) < Params.size(); ++I) {
    const std::string& P = Params[static_cast<size_t>(I)];
    sqlite3_bind_text(G.Stmt, I + 1, P.data(), static_cast<int>(P.size()), SQLITE_TRANSIENT);
  }

  int Count = sqlite3_column_count(G.Stmt);
  std::vector<int> Codes(static_cast<size_t>(Count));
  for (int I = 0; I < Count; ++I) Codes[static_cast<size_t>(I)] = DeclaredCode(sqlite3_column_decltype(G.Stmt, I));

  std::vector<std::vector<TLanValue>> Rows;
  bool First = true;
  for (;;) {
    int Rc = sqlite3_step(G.Stmt);
    if (Rc == SQLITE_DONE) break;
    if (Rc == SQLITE_BUSY) throw ESQLiteException("Could not prepare SQL statement", SQLITE_BUSY);
    if (Rc != SQLITE_ROW) RaiseError("Could not retrieve data", SQL);
    if (First) {
      for (int I = 0; I < Count; ++I) {
        int& C = Codes[static_cast<size_t>(I)];
        if (C == 0) C = sqlite3_column_type(G.Stmt, I);  // the storage class codes match
      }
      First = false;
    }
    std::vector<TLanValue> Row;
    Row.reserve(static_cast<size_t>(Count));
    for (int I = 0; I < Count; ++I) Row.push_back(ReadValue(G.Stmt, I, Codes[static_cast<size_t>(I)]));
    Rows.push_back(std::move(Row));
  }

  auto DS = std::make_unique<TLanDataSet>();
  for (int I = 0; I < Count; ++I) {
    const char* Name = sqlite3_column_name(G.Stmt, I);
    DS->AddField(Name ? Name : "", FieldTypeOf(Codes[static_cast<size_t>(I)]));
  }
  for (auto& Row : Rows) DS->AppendRecord(std::move(Row));
  DS->First();
  return DS;
}

bool TLanDb_SQLite::ExecSQL(const std::string& SQL) {
  TStmtGuard G;
  if (sqlite3_prepare_v2(db_, SQL.c_str(), static_cast<int>(SQL.size()), &G.Stmt, nullptr) != SQLITE_OK)
    RaiseError("Error executing SQL", SQL);
  if (!G.Stmt) RaiseError("Could not prepare SQL statement", SQL);
  if (sqlite3_step(G.Stmt) != SQLITE_DONE) RaiseError("Error executing SQL statement", SQL);
  return true;
}

void TLanDb_SQLite::BeginTransaction() {
  // A transaction SQLite ended by itself (after some errors) is not open.
  if (inTrans_ && !sqlite3_get_autocommit(db_)) throw ESQLiteException("Transaction already open");
  ExecSQL("BEGIN TRANSACTION;");
  inTrans_ = true;
}

void TLanDb_SQLite::Commit() {
  ExecSQL("COMMIT;");
  inTrans_ = false;
}

void TLanDb_SQLite::Rollback() {
  // Rollback runs in exception handlers; when SQLite has already rolled back,
  // a failing "ROLLBACK;" would only hide the error that is being handled.
  if (!sqlite3_get_autocommit(db_)) ExecSQL("ROLLBACK;");
  inTrans_ = false;
}

void TLanDb_SQLite::UpdateBlob(const std::string& SQL, std::istream& Stream) {
  if (SQL.find('?') == std::string::npos) throw ESQLiteException("SQL must include a ? parameter");
  std::string Data;
  try {
    Data.assign(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
  } catch (const std::bad_alloc&) {
    throw ESQLiteException("Error getting memory to save blob");
  }
  TStmtGuard G;
  if (sqlite3_prepare_v2(db_, SQL.c_str(), static_cast<int>(SQL.size()), &G.Stmt, nullptr) != SQLITE_OK)
    RaiseError("Error executing SQL", SQL);
  if (!G.Stmt) RaiseError("Could not prepare SQL statement", SQL);
  if (sqlite3_bind_blob(G.Stmt, 1, Data.data(), static_cast<int>(Data.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    throw ESQLiteException("Error binding blob to database");
  if (sqlite3_step(G.Stmt) != SQLITE_DONE) RaiseError("Error executing SQL statement", SQL);
}

void TLanDb_SQLite::ExecSQLParams(const std::string& SQL, const TArrPChar& Params) {
  if (SQL.find('?') == std::string::npos) throw ESQLiteException("SQL must include a ? parameter");
  const char* Next = SQL.c_str();
  const char* End = Next + SQL.size();
  do {
    TStmtGuard G;
    const char* Tail = nullptr;
    if (sqlite3_prepare_v2(db_, Next, static_cast<int>(End - Next), &G.Stmt, &Tail) != SQLITE_OK)
      RaiseError("Error executing SQL", SQL);
    if (!G.Stmt) RaiseError("Could not prepare SQL statement", SQL);
    int Bindable = sqlite3_bind_parameter_count(G.Stmt);
    for (int I = 0; I < Bindable && static_cast<size_t>(I) < Params.size(); ++I) {
      const std::string& P = Params[static_cast<size_t>(I)];
      sqlite3_bind_text(G.Stmt, I + 1, P.data(), static_cast<int>(P.size()), SQLITE_TRANSIENT);
    }
    // Rows a statement returns are skipped. Every other result ends the
    // statement: with sqlite3_prepare_v2 a failing step reports its specific
    // code (SQLITE_CONSTRAINT, SQLITE_FULL ...), not only SQLITE_ERROR, and
    // stepping again would repeat the failure forever.
    while (sqlite3_step(G.Stmt) == SQLITE_ROW) {
    }
    sqlite3_stmt* S = G.Stmt;
    G.Stmt = nullptr;
    if (sqlite3_finalize(S) != SQLITE_OK) RaiseError("Error executing SQL statement", SQL);
    Next = Tail;
  } while (Next && Next < End && *Next);
}

void TLanDb_SQLite::Vacuum() { ExecSQL("VACUUM"); }
