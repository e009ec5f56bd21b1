// clsKeywordIndex: writing and reading the keyword index of a bank.
#include "testbuild/clsKeywordIndex.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "shell/dtTest.h"
#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"
#include "testbuild/prgSQL.h"

namespace {

// The message carries the failing SQL text and SQLite's current error for the connection.
// [[noreturn]] lets callers skip any return path after it.
[[noreturn]] void Raise(sqlite3* Db, const char* What, const std::string& SQL) {
  throw ESQLiteException(Format("%s \"%s\" : %s", What, SQL, sqlite3_errmsg(Db)));
}

// Owns one prepared statement and finalizes it when the owner leaves scope, also when a later step
// throws. Copying is deleted, so the finalize happens once.
class TStmt {
 public:
  TStmt(sqlite3* Db, const std::string& SQL) : db_(Db), sql_(SQL) {
    // A length of -1 makes SQLite read the SQL up to its terminating NUL.
    if (sqlite3_prepare_v2(Db, SQL.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) Raise(Db, "Error executing SQL", SQL);
  }
  ~TStmt() { sqlite3_finalize(stmt_); }
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;

  // True for each row and false at the end. Any other code throws.
  bool Step() {
    int Rc = sqlite3_step(stmt_);
    if (Rc == SQLITE_ROW) return true;
    if (Rc != SQLITE_DONE) Raise(db_, "Error executing SQL statement", sql_);
    return false;
  }
  // Runs a statement once and then resets it, so the same statement can run again with new
  // bindings. Flush reuses Insert this way.
  void Exec() {
    Step();
    sqlite3_reset(stmt_);
  }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3* db_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

// For statements that give no rows. SQLite's error text is copied, then freed with sqlite3_free,
// before the throw.
void Run(sqlite3* Db, const std::string& SQL) {
  char* Err = nullptr;
  if (sqlite3_exec(Db, SQL.c_str(), nullptr, nullptr, &Err) != SQLITE_OK) {
    std::string Msg = Err ? Err : "unknown error";
    sqlite3_free(Err);
    throw ESQLiteException(Format("Error executing SQL \"%s\" : %s", SQL, Msg));
  }
}

// The search's own FROM clause and columns, taken from its keyword template,
// so that the index and the plain query can never look at different texts.
struct TIndexQuery {
  std::string From;  // " FROM ... " with <StyleID> still in it
  std::vector<std::string> Columns;
};

// From is the template up to " WHERE ", or the whole of it when there is none. Each column is the
// text between the nearest '(' before a " LIKE <KeyWord>)" and that LIKE. For example,
// "(B.[Maintitle] LIKE <KeyWord>)" gives "B.[Maintitle]".
TIndexQuery IndexQueryOf(int StyleType) {
  const std::string Template = KeywordTemplate(StyleType);
  static const std::string Like = " LIKE <KeyWord>)";
  TIndexQuery Q;
  Q.From = Template.substr(0, Template.find(" WHERE "));
  // Each search resumes after the previous match, so every LIKE column is taken in template order.
  for (size_t At = Template.find(Like); At != std::string::npos; At = Template.find(Like, At + Like.size())) {
    size_t Open = Template.rfind('(', At);
    Q.Columns.push_back(Template.substr(Open + 1, At - Open - 1));
  }
  return Q;
}

// One text of a question onto its body: LIKE reads a text up to its first NUL
// byte, and a NULL text matches nothing.
void AppendText(std::string& Body, sqlite3_stmt* Stmt, int Col) {
  // A NULL text adds nothing to the body, not even its separator.
  if (sqlite3_column_type(Stmt, Col) == SQLITE_NULL) return;
  const char* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Col));
  if (!Text) return;
  // A NUL goes before each text, so a keyword cannot match across the end of one text and the
  // start of the next. This is why keywords containing NUL are refused.
  Body += '\0';
  // The text is cut at its first NUL, as LIKE would read it, and then folded to the index's case.
  Body += FoldKeywordText(std::string(Text, strnlen(Text, static_cast<size_t>(sqlite3_column_bytes(Stmt, Col)))));
}

// Is 1 when the needle's bytes occur anywhere in the body's bytes. A NULL argument or an empty
// needle gives 0. Both are read as blobs, so the NUL separators in the body are kept.
void Contains(sqlite3_context* Ctx, int, sqlite3_value** Args) {
  const char* Body = static_cast<const char*>(sqlite3_value_blob(Args[0]));
  int BodyLen = sqlite3_value_bytes(Args[0]);
  const char* Needle = static_cast<const char*>(sqlite3_value_blob(Args[1]));
  int NeedleLen = sqlite3_value_bytes(Args[1]);
  bool Found = Body && Needle && NeedleLen > 0 &&
               std::string_view(Body, static_cast<size_t>(BodyLen))
                       .find(std::string_view(Needle, static_cast<size_t>(NeedleLen))) != std::string_view::npos;
  sqlite3_result_int(Ctx, Found ? 1 : 0);
}

}  // namespace

// Only ASCII A-Z are lowered. Bytes of multibyte UTF-8 characters are all 0x80 or above and stay
// as they are, so "ABC中" gives "abc中".
std::string FoldKeywordText(const std::string& Text) {
  std::string Out = Text;
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Out;
}

// An empty keyword never matches in Contains, and a keyword containing NUL could match across the
// separators, so neither one can use the index.
bool KeywordIndexCanMatch(const std::string& KeyWord) {
  return !KeyWord.empty() && KeyWord.find('\0') == std::string::npos;
}

// True only when a table of that exact name is listed in sqlite_master.
bool HasKeywordIndex(sqlite3* Db) {
  TStmt Q(Db, "SELECT 1 FROM [sqlite_master] WHERE [type]='table' AND [name]='KeywordIndex'");
  return Q.Step();
}

// The index is dropped and rebuilt from scratch each time. The styles are read in their own scope,
// so that statement is finalized before the inserts begin.
void BuildKeywordIndex(sqlite3* Db) {
  Run(Db, "DROP TABLE IF EXISTS [KeywordIndex]");
  Run(Db, KeywordIndexTableSQL());
  std::vector<std::pair<int, int>> Styles;  // StyleID, type
  {
    TStmt S(Db, "SELECT [StyleID],[Type] FROM [Style] ORDER BY [StyleID]");
    while (S.Step()) {
      const unsigned char* Raw = sqlite3_column_text(S.Get(), 1);
      std::string Type = Trim(Raw ? reinterpret_cast<const char*>(Raw) : "");
      // A style whose Type name is in none of the ATestStyleTypeNames entries gets no index rows.
      for (int T = 0; T < ATestStyleTypeCount; ++T)
        if (Type == ATestStyleTypeNames[T]) Styles.emplace_back(sqlite3_column_int(S.Get(), 0), T);
    }
  }
  TStmt Insert(Db, "INSERT INTO [KeywordIndex] ([AllTestID],[Body]) VALUES (?,?)");
  // Each style gets its own query: AllTestID plus the search columns, from the search's FROM with
  // this StyleID, ordered by AllTestID so that rows sharing an id are adjacent.
  for (auto [StyleID, Type] : Styles) {
    TIndexQuery Q = IndexQueryOf(Type);
    std::string SQL = "SELECT A.[AllTestID]";
    for (const std::string& C : Q.Columns) SQL += "," + C;
    SQL += ReplaceText(Q.From, "<StyleID>", IntToStr(StyleID)) + " ORDER BY A.[AllTestID]";
    TStmt Rows(Db, SQL);
    // The rows of a shared-stem group come one per item, side by side.
    int Current = 0;
    bool Open = false;
    std::string Body;
    // SQLITE_TRANSIENT makes SQLite copy Body, so Body may be cleared right after the insert.
    auto Flush = [&] {
      if (!Open) return;
      sqlite3_bind_int(Insert.Get(), 1, Current);
      sqlite3_bind_blob(Insert.Get(), 2, Body.data(), static_cast<int>(Body.size()), SQLITE_TRANSIENT);
      Insert.Exec();
    };
    while (Rows.Step()) {
      int ID = sqlite3_column_int(Rows.Get(), 0);
      // A body is written whenever the id changes; the first row of a style always opens one.
      bool NewGroup = !Open || ID != Current;
      if (NewGroup) {
        Flush();
        Current = ID;
        Open = true;
        Body.clear();
      }
      // Result column 0 is AllTestID, so result column C holds Q.Columns[C-1].
      for (int C = 1; C <= static_cast<int>(Q.Columns.size()); ++C) {
        // The group's own texts (table B) repeat on every item's row: once
        // is enough for a match.
        if (NewGroup || Q.Columns[static_cast<size_t>(C - 1)].rfind("B.", 0) != 0) AppendText(Body, Rows.Get(), C);
      }
    }
    // The last open body is written here. When the style has no rows, Open stays false and nothing
    // is written.
    Flush();
  }
}

// SQLite functions belong to one connection, so any connection whose queries name lorvane_contains
// needs this call first.
void RegisterKeywordMatch(sqlite3* Db) {
  if (sqlite3_create_function(Db, "lorvane_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Contains, nullptr,
                              nullptr) != SQLITE_OK)
    Raise(Db, "Error executing SQL", "lorvane_contains");
}
