// clsLanBs_DbBackUp: backup and restore of the learner's data.
#include "storage/clsLanBs_DbBackUp.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/clsPlatformFile.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsLanDataSet.h"
#include "storage/clsLearnerDataVersion.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestSubject.h"
#include "storage/clsTestUserSetting.h"

const std::vector<std::string>& BackUpTableSQL() {
  static const std::vector<std::string> sql = {
      "CREATE TABLE History (HistoryID INTEGER NOT NULL PRIMARY KEY,Caption  VARCHAR(100),TestNum INTEGER NOT "
      "NULL,RightTestNum INTEGER NOT NULL,ReplyStartTime DATE NOT NULL,ReplyEndTime DATE NOT NULL,OldHistoryID "
      "INTEGER DEFAULT -1 NOT NULL,Cptid INTEGER DEFAULT -1 NOT NULL,TestKind INTEGER NOT NULL,Score FLOAT NOT "
      "NULL,UserScore FLOAT NOT NULL,ReplyDate DATE NOT NULL); ",
      "CREATE TABLE ReplyLog (ReplyLogID INTEGER NOT NULL PRIMARY KEY,HistoryID INTEGER NOT NULL,AllTestID "
      "INTEGER NOT NULL,ChildTableName VARCHAR(20) NOT NULL,ChildTableID INTEGER NOT NULL,Answer TEXT NOT "
      "NULL,Reply TEXT,Score FLOAT NOT NULL,UserScore FLOAT NOT NULL,IsRight BOOLEAN DEFAULT FALSE NOT NULL);",
      "CREATE TABLE UserNote (UserNoteID INTEGER NOT NULL PRIMARY KEY,UserNote TEXT NOT NULL);",
      "CREATE TABLE AllTest (AllTestid INTEGER NOT NULL PRIMARY KEY,TestedNum INTEGER DEFAULT 0 NOT NULL,IsFav "
      "BOOLEAN DEFAULT FALSE NOT NULL,Star INTEGER DEFAULT 0 NOT NULL,UserNoteID INTEGER DEFAULT -1 NOT "
      "NULL,IsRight BOOLEAN DEFAULT FALSE NOT NULL); ",
      "CREATE TABLE Chapter (CptID INTEGER NOT NULL PRIMARY KEY,TestedNum INTEGER DEFAULT 0 NOT NULL);",
      // Same columns in the same order as the main database's UserSetting:
      // both directions copy it with SELECT *.
      "CREATE TABLE UserSetting (UserSettingID INTEGER NOT NULL PRIMARY KEY,TestBgColor TEXT NOT NULL,LastCptID "
      "INTEGER DEFAULT -1 NOT NULL);",
      "CREATE TABLE Style (StyleID INTEGER NOT NULL PRIMARY KEY,Score FLOAT DEFAULT 1 NOT NULL);",
      "CREATE TABLE ReportError (ReportErrorID INTEGER NOT NULL PRIMARY KEY,AllTestID INTEGER NOT NULL,Answer "
      "TEXT NOT NULL,RightAnswer TEXT,OtherError TEXT,IsReport BOOLEAN DEFAULT FALSE NOT NULL,IsExport BOOLEAN "
      "DEFAULT FALSE NOT NULL);",
  };
  return sql;
}

const std::vector<std::string>& BackUpTableNames() {
  static const std::vector<std::string> names = {"History", "ReplyLog",    "UserNote", "AllTest",
                                                 "Chapter", "UserSetting", "Style",    "ReportError"};
  return names;
}

const std::vector<std::string>& BankSnapshotTables() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const TTableDef& t : BankTables())
      if (!t.Learner && !SameText(t.Name, "AppInfo") && !SameText(t.Name, "TestInfo")) out.push_back(t.Name);
    return out;
  }();
  return names;
}

namespace {

std::string SnapshotName(const std::string& Table) { return BankSnapshotPrefix + Table; }

// Tables copied whole in both directions, by the names of the columns both
// sides have: a backup of an older version lacks a column that came later
// (it takes its default on restore), and a bank may hold columns this
// version does not know (they stay out of the backup).
const char* const WholeTables[] = {"History", "ReplyLog", "UserNote", "UserSetting", "ReportError"};

// The learner columns of the other tables, copied into the backup.
const char* const MarkCopySQL[] = {
    "INSERT INTO [AllTest] SELECT [AllTestid],[TestedNum],[IsFav],[Star],[UserNoteID],[IsRight] FROM "
    "MainDb.[AllTest]",
    "INSERT INTO [Chapter] SELECT [CptID],[TestedNum] FROM MainDb.[Chapter]",
    "INSERT INTO [Style] SELECT [StyleID],[Score] FROM MainDb.[Style]",
};

// Settings a restore leaves as the bank has them: the chapter last opened
// belongs to this bank's chapters.
bool KeptOnRestore(const std::string& Column) {
  return SameText(Column, "UserSettingID") || SameText(Column, "LastCptID");
}

}  // namespace

void TLanBs_DbBackUp::AttachMainDb() {
  // The path is bound, never spliced into the statement: a folder name with
  // a quote or a bracket must neither break nor change the SQL.
  assert(Globe && "clsLanBs_DbBackUp: Globe must exist");
  ExecSQLParams("ATTACH DATABASE ? AS MainDb", {Globe->DbFileName});
}

std::vector<std::string> TLanBs_DbBackUp::ColumnsOf(const std::string& Table, const std::string& Schema) {
  std::vector<std::string> names;
  auto rows = GetDataSetParams("SELECT name FROM pragma_table_info(?,?)", {Table, Schema});
  for (rows->First(); !rows->Eof(); rows->Next()) names.push_back(rows->Fields(0).AsString());
  return names;
}

std::string TLanBs_DbBackUp::SharedColumns(const std::string& Table, const std::string& From, const std::string& To,
                                           bool Restoring) {
  const std::vector<std::string> from = ColumnsOf(Table, From);
  std::string list;
  for (const std::string& c : ColumnsOf(Table, To)) {
    bool shared = false;
    for (const std::string& f : from) shared = shared || SameText(f, c);
    if (!shared || (Restoring && SameText(Table, "UserSetting") && KeptOnRestore(c))) continue;
    list += (list.empty() ? "[" : ",[") + c + "]";
  }
  return list;
}

std::string TLanBs_DbBackUp::SharedColumnsOf(const std::string& FromTable, const std::string& From,
                                             const std::string& ToTable, const std::string& To) {
  const std::vector<std::string> from = ColumnsOf(FromTable, From);
  std::string list;
  for (const std::string& c : ColumnsOf(ToTable, To)) {
    bool shared = false;
    for (const std::string& f : from) shared = shared || SameText(f, c);
    if (shared) list += (list.empty() ? "[" : ",[") + c + "]";
  }
  return list;
}

std::string TLanBs_DbBackUp::CreateLikeSQL(const std::string& FromTable, const std::string& From,
                                           const std::string& ToTable, const std::string& To) {
  auto cols = GetDataSetParams(
      "SELECT name, type, \"notnull\", CASE WHEN dflt_value IS NULL THEN '' ELSE ' DEFAULT ' || dflt_value END, pk "
      "FROM pragma_table_info(?,?) ORDER BY cid",
      {FromTable, From});
  std::vector<std::pair<int, std::string>> keys;
  for (cols->First(); !cols->Eof(); cols->Next())
    if (cols->Fields(4).AsInteger() > 0) keys.emplace_back(cols->Fields(4).AsInteger(), cols->Fields(0).AsString());
  std::sort(keys.begin(), keys.end());
  std::string defs;
  for (cols->First(); !cols->Eof(); cols->Next()) {
    // A single key column keeps its PRIMARY KEY on the column: an INTEGER
    // one stays the rowid, so the copy's rows keep their numbers.
    defs += (defs.empty() ? "[" : ",[") + cols->Fields(0).AsString() + "] " + cols->Fields(1).AsString() +
            (cols->Fields(2).AsInteger() != 0 ? " NOT NULL" : "") + cols->Fields(3).AsString() +
            (keys.size() == 1 && cols->Fields(4).AsInteger() == 1 ? " PRIMARY KEY" : "");
  }
  if (defs.empty()) throw ESQLiteException("no such table: " + From + "." + FromTable);
  if (keys.size() > 1) {
    std::string list;
    for (const auto& k : keys) list += (list.empty() ? "[" : ",[") + k.second + "]";
    defs += ",PRIMARY KEY(" + list + ")";
  }
  return "CREATE TABLE " + To + ".[" + ToTable + "] (" + defs + ")";
}

void TLanBs_DbBackUp::BackUpBankSnapshot() {
  // Each table as the bank defines it, so that every value is stored as the
  // bank stores it and comes back unchanged, columns unknown to this
  // version included.
  std::vector<std::string> tables = BankSnapshotTables();
  if (HasTable(KeywordIndexTableName, "MainDb")) tables.push_back(KeywordIndexTableName);
  for (const std::string& table : tables) {
    ExecSQL(CreateLikeSQL(table, "MainDb", SnapshotName(table), "main"));
    const std::string cols = SharedColumnsOf(table, "MainDb", SnapshotName(table), "main");
    ExecSQL(Format("INSERT INTO main.[%s] (%s) SELECT %s FROM MainDb.[%s]", SnapshotName(table), cols, cols, table));
  }
}

void TLanBs_DbBackUp::RestoreBankSnapshot() {
  // Rows, not tables, are replaced: the bank keeps its own definitions and
  // the indexes of the program's queries. A column the bank has and the
  // snapshot lacks takes its default.
  for (const std::string& table : BankSnapshotTables()) {
    ExecSQL(Format("DELETE FROM MainDb.[%s]", table));
    const std::string cols = SharedColumnsOf(SnapshotName(table), "main", table, "MainDb");
    ExecSQL(Format("INSERT INTO MainDb.[%s] (%s) SELECT %s FROM main.[%s]", table, cols, cols, SnapshotName(table)));
  }
  // The index describes the questions it was built from: the bank's own
  // would find imported questions that are gone and miss restored ones.
  ExecSQL(Format("DROP TABLE IF EXISTS MainDb.[%s]", KeywordIndexTableName));
  const std::string index = SnapshotName(KeywordIndexTableName);
  if (HasTable(index, "main")) {
    ExecSQL(CreateLikeSQL(index, "main", KeywordIndexTableName, "MainDb"));
    const std::string cols = SharedColumnsOf(index, "main", KeywordIndexTableName, "MainDb");
    ExecSQL(Format("INSERT INTO MainDb.[%s] (%s) SELECT %s FROM main.[%s]", KeywordIndexTableName, cols, cols, index));
  }
}

bool TLanBs_DbBackUp::HoldsBankSnapshot() {
  // Files of the formats before 3 restore as they always did, whatever
  // tables someone added to them.
  if (FileFormat() < 3) return false;
  for (const std::string& table : BankSnapshotTables())
    if (HasTable(SnapshotName(table), "main")) return true;
  return false;
}

void TLanBs_DbBackUp::BackUp(bool WithBankSnapshot) {
  AttachMainDb();
  // One transaction: a backup that fails halfway must not leave a file that
  // looks complete and would restore as empty tables.
  BeginTransaction();
  try {
    for (const std::string& sql : BackUpTableSQL()) ExecSQL(sql);
    // Learner columns that came after the file's fixed definitions go in too.
    for (const char* table : WholeTables) {
      const std::vector<std::string> have = ColumnsOf(table, "main");
      for (const TColumnDef& c : BankTable(table).Columns) {
        bool present = false;
        for (const std::string& h : have) present = present || SameText(h, c.Name);
        if (!present) ExecSQL(Format("ALTER TABLE [%s] ADD COLUMN [%s] %s", table, c.Name, c.Decl));
      }
    }
    for (const char* table : WholeTables) {
      const std::string cols = SharedColumns(table, "MainDb", "main", false);
      ExecSQL(Format("INSERT INTO [%s] (%s) SELECT %s FROM MainDb.[%s]", table, cols, cols, table));
    }
    for (const char* sql : MarkCopySQL) ExecSQL(sql);
    // The notebook's state, when the bank has it (a bank whose notebook was
    // never opened derives it from the replies after a restore).
    const std::vector<std::string> notebookSQL = NotebookTableSQL();
    for (size_t i = 0; i < NotebookTableNames().size(); ++i) {
      const std::string& table = NotebookTableNames()[i];
      if (!HasTable(table, "MainDb")) continue;
      ExecSQL(notebookSQL[i]);
      const std::string cols = SharedColumns(table, "MainDb", "main", false);
      ExecSQL(Format("INSERT INTO main.[%s] (%s) SELECT %s FROM MainDb.[%s]", table, cols, cols, table));
    }
    if (HasTable(ExamPlanTableName, "MainDb")) {
      ExecSQL(ExamPlanTableSQL());
      const std::string cols = SharedColumns(ExamPlanTableName, "MainDb", "main", false);
      ExecSQL(Format("INSERT INTO main.[%s] (%s) SELECT %s FROM MainDb.[%s]", ExamPlanTableName, cols, cols,
                     ExamPlanTableName));
    }
    if (WithBankSnapshot) BackUpBankSnapshot();
    ExecSQL(Format("PRAGMA main.user_version = %d", WithBankSnapshot ? BackUpFormatVersion : BackUpFormatLearnerOnly));
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
  ExecSQL("DETACH DATABASE MainDb");
}

// "[a],[b],..." of the columns a CREATE TABLE text of the file defines.
std::string FixedColumns(const std::string& CreateSQL) {
  const size_t open = CreateSQL.find('('), close = CreateSQL.rfind(')');
  std::string list;
  for (const std::string& def : SplitByChar(CreateSQL.substr(open + 1, close - open - 1), ',')) {
    const std::string name = Trim(def).substr(0, Trim(def).find(' '));
    if (name.empty() || name.find('(') != std::string::npos || name.find(')') != std::string::npos) continue;
    list += (list.empty() ? "[" : ",[") + name + "]";
  }
  return list;
}

void TLanBs_DbBackUp::CheckBackUpTables() {
  // Asked before MainDb is attached: afterwards a table missing here would
  // silently resolve to the main database's own table, and a restore from a
  // foreign file would replace the learner's history with nothing. Every
  // column the file format has always had must be there; later ones may be.
  for (size_t i = 0; i < BackUpTableNames().size(); ++i)
    GetDataSet("SELECT " + FixedColumns(BackUpTableSQL()[i]) + " FROM [" + BackUpTableNames()[i] + "] LIMIT 0");
}

bool TLanBs_DbBackUp::HasTable(const std::string& Table, const std::string& Schema) {
  // The schema is one of the two fixed names, never outside input.
  auto rows = GetDataSetParams(
      "SELECT 1 FROM " + Schema + ".sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", {Table});
  return rows->RecordCount() > 0;
}

namespace {

// How the program reads a column back, by its declared type.
enum class TValueKind { Text, Integer, Number, Boolean, Date };

TValueKind KindOfType(const std::string& Type) {
  const std::string t = UpperCase(Trim(Type));
  if (t == "INTEGER") return TValueKind::Integer;
  if (t == "FLOAT" || t == "REAL" || t == "DOUBLE" || t == "NUMERIC") return TValueKind::Number;
  if (t == "BOOLEAN") return TValueKind::Boolean;
  if (t == "DATE") return TValueKind::Date;
  return TValueKind::Text;
}

struct TColumnRule {
  std::string Name;
  TValueKind Kind;
  bool NotNull;
  bool MayBeEmpty;  // a date column whose default is '': "no date"
};

struct TTableRules {
  std::string Name;
  std::vector<TColumnRule> Columns;
};

// One table whose rules are read back: the name the rules go by in the file,
// the name the statement creates, and the statement.
struct TRulesSource {
  std::string RulesName, Table, CreateSQL;
};

// The rules of the tables, read back from an in-memory database built from
// the program's own statements, so that they cannot drift from the schema.
std::vector<TTableRules> RulesOf(const std::vector<TRulesSource>& Defs) {
  TLanDb_SQLite db(":memory:");
  std::vector<TTableRules> out;
  for (const TRulesSource& def : Defs) {
    db.ExecSQL(def.CreateSQL);
    TTableRules table{def.RulesName, {}};
    auto cols = db.GetDataSetParams(
        "SELECT name, type, \"notnull\", IFNULL(dflt_value,'') FROM pragma_table_info(?) ORDER BY cid", {def.Table});
    for (cols->First(); !cols->Eof(); cols->Next()) {
      if (SameText(def.RulesName, "UserSetting") && KeptOnRestore(cols->Fields(0).AsString())) continue;
      table.Columns.push_back({cols->Fields(0).AsString(), KindOfType(cols->Fields(1).AsString()),
                               cols->Fields(2).AsInteger() != 0, cols->Fields(3).AsString() == "''"});
    }
    out.push_back(std::move(table));
  }
  return out;
}

// The learner's tables a restore copies, each with the program's own
// definition: the bank's for the tables copied whole, the file's for the
// marks, the notebook's and the plan's.
const std::vector<TTableRules>& RestoredTableRules() {
  static const std::vector<TTableRules> rules = [] {
    std::vector<TRulesSource> defs;
    for (const char* t : WholeTables) defs.push_back({t, t, BankTable(t).CreateSQL()});
    for (size_t i = 0; i < BackUpTableNames().size(); ++i) {
      const std::string& t = BackUpTableNames()[i];
      if (t == "AllTest" || t == "Chapter" || t == "Style") defs.push_back({t, t, BackUpTableSQL()[i]});
    }
    for (size_t i = 0; i < NotebookTableNames().size(); ++i)
      defs.push_back({NotebookTableNames()[i], NotebookTableNames()[i], NotebookTableSQL()[i]});
    defs.push_back({ExamPlanTableName, ExamPlanTableName, ExamPlanTableSQL()});
    return RulesOf(defs);
  }();
  return rules;
}

// The snapshot's tables, each judged by the bank's definition of its table.
const std::vector<TTableRules>& SnapshotTableRules() {
  static const std::vector<TTableRules> rules = [] {
    std::vector<TRulesSource> defs;
    for (const std::string& t : BankSnapshotTables()) defs.push_back({SnapshotName(t), t, BankTable(t).CreateSQL()});
    defs.push_back({SnapshotName(KeywordIndexTableName), KeywordIndexTableName, KeywordIndexTableSQL()});
    return RulesOf(defs);
  }();
  return rules;
}

enum class TFaultKind { Null, Integer, Number, Boolean, Date, NoParent };

// The first faulty value of a table: its rowid, column and text.
struct TValueFault {
  long long RowId = LLONG_MAX;
  std::string Column;
  TFaultKind Kind = TFaultKind::Null;
  std::string Value;
  std::string Parent;  // NoParent: the table that lacks the row
  bool Found() const { return RowId != LLONG_MAX; }
};

// Keeps the fault of the earlier row; of one row, the one found first.
void Consider(TValueFault& First, const TValueFault& Other) {
  if (Other.RowId < First.RowId) First = Other;
}

// A value as the learner reads it in the message: long texts are cut on a
// character boundary.
std::string ShownValue(const std::string& Value) {
  const size_t limit = 60;
  if (Value.size() <= limit) return Value;
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(Value[cut]) & 0xC0) == 0x80) --cut;
  return Value.substr(0, cut) + "…";
}

bool ReadsAsBoolean(const std::string& Text) {
  const std::string t = UpperCase(Trim(Text));
  return t == TrueText || t == FalseText;
}

bool ReadsAsDate(const std::string& Text) {
  try {
    TextToDateTime(Text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// The first value of the column that the program could not read back. Plain
// SQL finds integers, numbers and NULLs; booleans and dates, whose readers
// accept more than one spelling, are judged here by those readers' rules.
TValueFault FirstFault(TLanDb_SQLite& Db, const std::string& Table, const TColumnRule& C) {
  TValueFault fault;
  fault.Column = C.Name;
  const std::string col = "[" + C.Name + "]", from = " FROM main.[" + Table + "] ";
  auto firstOf = [&](const std::string& Where, TFaultKind Kind) {
    auto rows =
        Db.GetDataSet("SELECT rowid, CAST(" + col + " AS TEXT)" + from + "WHERE " + Where + " ORDER BY rowid LIMIT 1");
    if (rows->RecordCount() == 0) return;
    rows->First();
    TValueFault f = fault;
    f.RowId = rows->Fields(0).AsLargeInt();
    f.Kind = Kind;
    f.Value = rows->Fields(1).AsString();
    Consider(fault, f);
  };
  if (C.NotNull) firstOf(col + " IS NULL", TFaultKind::Null);
  switch (C.Kind) {
    case TValueKind::Text: break;
    case TValueKind::Integer: firstOf("typeof(" + col + ") NOT IN ('integer','null')", TFaultKind::Integer); break;
    case TValueKind::Number:
      firstOf("typeof(" + col + ") NOT IN ('integer','real','null') OR " + col + " IN (9e999,-9e999)",
              TFaultKind::Number);
      break;
    case TValueKind::Boolean: {
      // Numbers (an unquoted DEFAULT FALSE stored 0) and the exact texts
      // pass in SQL; the rest is read as the program reads it.
      auto rows = Db.GetDataSet("SELECT rowid, CAST(" + col + " AS TEXT)" + from + "WHERE typeof(" + col +
                                ") NOT IN ('integer','real','null') AND NOT (typeof(" + col + ")='text' AND " + col +
                                " IN ('TRUE','FALSE')) ORDER BY rowid");
      for (rows->First(); !rows->Eof(); rows->Next())
        if (!ReadsAsBoolean(rows->Fields(1).AsString())) {
          Consider(fault, {rows->Fields(0).AsLargeInt(), C.Name, TFaultKind::Boolean, rows->Fields(1).AsString(), {}});
          break;
        }
      break;
    }
    case TValueKind::Date: {
      auto rows = Db.GetDataSet("SELECT rowid, CAST(" + col + " AS TEXT)" + from + "WHERE " + col +
                                " IS NOT NULL ORDER BY rowid");
      for (rows->First(); !rows->Eof(); rows->Next()) {
        const std::string text = rows->Fields(1).AsString();
        if ((C.MayBeEmpty && Trim(text).empty()) || ReadsAsDate(text)) continue;
        Consider(fault, {rows->Fields(0).AsLargeInt(), C.Name, TFaultKind::Date, text, {}});
        break;
      }
      break;
    }
  }
  return fault;
}

// A row of the file that refers to a row of another table of the file.
struct TReference {
  const char* Table;
  const char* Column;
  const char* Parent;
  const char* ParentKey;
};

// References a restore relies on: a reply whose test the file does not hold
// (the history window and the notebook would look for a test that is not
// there); a question of the snapshot whose style or chapter it lacks (the
// question could be neither shown nor found).
const TReference References[] = {
    {"ReplyLog", "HistoryID", "History", "HistoryID"},
    {"Bank_AllTest", "StyleID", "Bank_Style", "StyleID"},
    {"Bank_AllTest", "CptID", "Bank_Chapter", "CptID"},
};

TValueFault FirstOrphan(TLanDb_SQLite& Db, const TReference& R) {
  auto rows = Db.GetDataSet(Format(
      "SELECT rowid, CAST([%s] AS TEXT) FROM main.[%s] WHERE [%s] NOT IN (SELECT [%s] FROM main.[%s]) ORDER BY rowid "
      "LIMIT 1",
      R.Column, R.Table, R.Column, R.ParentKey, R.Parent));
  if (rows->RecordCount() == 0) return {};
  rows->First();
  return {rows->Fields(0).AsLargeInt(), R.Column, TFaultKind::NoParent, rows->Fields(1).AsString(), R.Parent};
}

std::string DescribeFault(const std::string& Table, long long Row, const TValueFault& F) {
  const std::string v = ShownValue(F.Value);
  std::string what;
  switch (F.Kind) {
    case TFaultKind::Null: what = "是空的"; break;
    case TFaultKind::Integer: what = Format("不是有效的整数（%s）", v); break;
    case TFaultKind::Number: what = Format("不是有效的数字（%s）", v); break;
    case TFaultKind::Boolean: what = Format("不是有效的逻辑值（%s），只能是TRUE或FALSE", v); break;
    case TFaultKind::Date: what = Format("不是有效的日期（%s）", v); break;
    case TFaultKind::NoParent: what = Format("（%s）在%s表中没有对应的记录", v, F.Parent); break;
  }
  return Format("备份文件中%s表第%s行的%s%s，无法还原。", Table, std::to_string(Row), F.Column, what);
}

}  // namespace

void TLanBs_DbBackUp::CheckValues(bool Snapshot) {
  std::vector<const TTableRules*> tables;
  for (const TTableRules& table : RestoredTableRules()) tables.push_back(&table);
  if (Snapshot)
    for (const TTableRules& table : SnapshotTableRules()) tables.push_back(&table);
  for (const TTableRules* rules : tables) {
    const TTableRules& table = *rules;
    // The eight tables are there (CheckBackUpTables), and so are the
    // snapshot's but its keyword index (CheckBankSnapshotTables); the
    // notebook's and the plan's may not be. A column the file lacks takes
    // its default.
    if (!HasTable(table.Name, "main")) continue;
    const std::vector<std::string> have = ColumnsOf(table.Name, "main");
    TValueFault first;
    for (const TColumnRule& c : table.Columns) {
      bool present = false;
      for (const std::string& h : have) present = present || SameText(h, c.Name);
      if (present) Consider(first, FirstFault(*this, table.Name, c));
    }
    for (const TReference& r : References)
      if (SameText(table.Name, r.Table)) Consider(first, FirstOrphan(*this, r));
    if (!first.Found()) continue;
    auto row =
        GetDataSet(Format("SELECT COUNT(*) FROM main.[%s] WHERE rowid <= %s", table.Name, std::to_string(first.RowId)));
    row->First();
    throw EBackUpRefused(DescribeFault(table.Name, row->Fields(0).AsLargeInt(), first));
  }
}

void TLanBs_DbBackUp::CheckBankSnapshotTables() {
  for (const std::string& t : BankSnapshotTables()) {
    const std::string name = SnapshotName(t);
    if (!HasTable(name, "main"))
      throw EBackUpRefused(Format("备份文件中没有%s表，其中保存的题库不完整，无法还原。", name));
    const std::vector<std::string> have = ColumnsOf(name, "main");
    for (const TColumnDef& c : BankTable(t).Columns) {
      bool present = false;
      for (const std::string& h : have) present = present || SameText(h, c.Name);
      if (!present)
        throw EBackUpRefused(Format("备份文件中%s表没有%s列，其中保存的题库不完整，无法还原。", name, c.Name));
    }
  }
}

void TLanBs_DbBackUp::CheckWritten(bool WithBankSnapshot) {
  auto rows = GetDataSet("PRAGMA integrity_check");
  rows->First();
  if (rows->RecordCount() != 1 || rows->Fields(0).AsString() != "ok")
    throw ESQLiteException(Format("备份文件%s没有通过完整性检查：%s", DbFileName(),
                                  rows->Eof() ? std::string() : rows->Fields(0).AsString()),
                           SQLITE_CORRUPT);
  CheckBackUpTables();
  const int expected = WithBankSnapshot ? BackUpFormatVersion : BackUpFormatLearnerOnly;
  if (FileFormat() != expected)
    throw ESQLiteException(Format("备份文件%s的格式编号是%d，不是%d", DbFileName(), FileFormat(), expected),
                           SQLITE_CORRUPT);
  if (WithBankSnapshot)
    for (const std::string& t : BankSnapshotTables())
      if (!HasTable(SnapshotName(t), "main"))
        throw ESQLiteException(Format("备份文件%s中没有%s表", DbFileName(), SnapshotName(t)), SQLITE_CORRUPT);
}

int TLanBs_DbBackUp::FileFormat() {
  auto version = GetDataSet("PRAGMA main.user_version");
  version->First();
  return version->Eof() ? 0 : version->Fields(0).AsInteger();
}

namespace {

// Whether the two names lead to one file (links and ".." included).
bool SameFile(const std::string& A, const std::string& B) { return PlatformSameFile(A, B); }

}  // namespace

void TLanBs_DbBackUp::CheckRestorable() {
  // The bank holds the same tables, but restoring it into itself would only
  // wait for its own lock and fail after seconds.
  if (Globe && SameFile(DbFileName(), Globe->DbFileName))
    throw EBackUpRefused(Format("文件%s是题库文件本身，不是数据备份文件，无法还原。", DbFileName()));
  // A file of a later format may hold data this program would only half
  // read: refused before anything is read or written.
  const int format = FileFormat();
  if (format > BackUpFormatVersion)
    throw ESQLiteException(Format("backup format %d is newer than %d", format, BackUpFormatVersion));
  CheckBackUpTables();
  const bool snapshot = HoldsBankSnapshot();
  if (snapshot) CheckBankSnapshotTables();
  CheckValues(snapshot);
}

void TLanBs_DbBackUp::Restore() {
  CheckRestorable();
  const bool snapshot = HoldsBankSnapshot();
  AttachMainDb();
  BeginTransaction();
  try {
    // The questions first: the marks below are then set on the questions
    // and chapters of the snapshot, those of the same moment.
    if (snapshot) RestoreBankSnapshot();
    for (const char* table : WholeTables) {
      if (SameText(table, "UserSetting")) continue;
      const std::string cols = SharedColumns(table, "main", "MainDb", true);
      ExecSQL(Format("DELETE FROM MainDb.[%s]", table));
      ExecSQL(Format("INSERT INTO MainDb.[%s] (%s) SELECT %s FROM [%s]", table, cols, cols, table));
    }

    // Settings: the backup's first row over the bank's one row, but for the
    // columns a restore keeps.
    const std::string settings = SharedColumns("UserSetting", "main", "MainDb", true);
    if (!settings.empty())
      ExecSQL(
          Format("UPDATE MainDb.[UserSetting] SET (%s) = (SELECT %s FROM [UserSetting] LIMIT 1) "
                 "WHERE EXISTS (SELECT 1 FROM [UserSetting])",
                 settings, settings));

    auto marks = GetDataSet("SELECT [AllTestid],[TestedNum],[IsFav],[Star],[UserNoteID],[IsRight] FROM [AllTest]");
    for (marks->First(); !marks->Eof(); marks->Next())
      ExecSQL(
          Format("UPDATE MainDb.[AllTest] SET [TestedNum]=%d,[IsFav]='%s',[Star]=%d,[UserNoteID]=%d,"
                 "[IsRight]='%s' WHERE [AllTestid]=%d",
                 marks->Fields(1).AsInteger(), BoolToText(marks->Fields(2).AsBoolean()), marks->Fields(3).AsInteger(),
                 marks->Fields(4).AsInteger(), BoolToText(marks->Fields(5).AsBoolean()), marks->Fields(0).AsInteger()));

    auto chapters = GetDataSet("SELECT [CptID],[TestedNum] FROM [Chapter]");
    for (chapters->First(); !chapters->Eof(); chapters->Next())
      ExecSQL(Format("UPDATE MainDb.[Chapter] SET [TestedNum]=%d WHERE [CptID]=%d", chapters->Fields(1).AsInteger(),
                     chapters->Fields(0).AsInteger()));

    // The notebook: the file's tables replace the bank's; a file without
    // them (from before the notebook) leaves none, and the notebook is then
    // derived from the restored replies when it is next used.
    const std::vector<std::string> notebookSQL = NotebookTableSQL("MainDb.");
    for (size_t i = 0; i < NotebookTableNames().size(); ++i) {
      const std::string& table = NotebookTableNames()[i];
      ExecSQL(Format("DROP TABLE IF EXISTS MainDb.[%s]", table));
      if (!HasTable(table, "main")) continue;
      ExecSQL(notebookSQL[i]);
      const std::string cols = SharedColumns(table, "main", "MainDb", true);
      ExecSQL(Format("INSERT INTO MainDb.[%s] (%s) SELECT %s FROM main.[%s]", table, cols, cols, table));
    }

    // The exam plan: the file's replaces the bank's; a file from before the
    // plan says nothing about it, so the learner's date stays.
    if (HasTable(ExamPlanTableName, "main")) {
      ExecSQL(Format("DROP TABLE IF EXISTS MainDb.[%s]", ExamPlanTableName));
      ExecSQL(ExamPlanTableSQL("MainDb."));
      const std::string cols = SharedColumns(ExamPlanTableName, "main", "MainDb", true);
      ExecSQL(Format("INSERT INTO MainDb.[%s] (%s) SELECT %s FROM main.[%s]", ExamPlanTableName, cols, cols,
                     ExamPlanTableName));
    }

    auto styles = GetDataSet("SELECT [StyleID],[Score] FROM [Style]");
    for (styles->First(); !styles->Eof(); styles->Next())
      ExecSQL(Format("UPDATE MainDb.[Style] SET [Score]=%s WHERE [StyleID]=%d",
                     FormatScoreSQL(styles->Fields(1).AsFloat()), styles->Fields(0).AsInteger()));

    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
  LearnerDataChanged();
  ExecSQL("DETACH DATABASE MainDb");

  // The data are restored and committed by now; a vacuum that cannot run
  // (another program reading the bank) only leaves the old rows' space in
  // the file, and must not make the learner believe the restore failed.
  try {
    TLanBs_Main main;
    main.Vacuum();
  } catch (const ESQLiteException&) {
  }
}

void BackUpLearnerData(const std::string& FileName, bool WithBankSnapshot) {
  const bool existed = FileExists(FileName);
  try {
    TLanBs_DbBackUp backup(FileName);
    backup.BackUp(WithBankSnapshot);
  } catch (...) {
    // Only a file this run created is removed; the connection is closed by now.
    if (!existed) PlatformRemoveFile(FileName);
    throw;
  }
}

void RestoreLearnerData(const std::string& FileName) {
  // Opening would create a missing file: an empty .bib must not appear where
  // the learner's backup was expected.
  if (!FileExists(FileName)) throw ESQLiteException("Failed to open database \"" + FileName + "\" : file not found");
  {
    TLanBs_DbBackUp backup(FileName);
    backup.Restore();
  }
  // Scores, and with a snapshot the styles and subjects themselves, may
  // differ now.
  TTestStyle::FreeCache();
  TTestSubject::FreeCache();
}

void CheckBackUpFile(const std::string& FileName) {
  if (!FileExists(FileName)) throw ESQLiteException("Failed to open database \"" + FileName + "\" : file not found");
  TLanBs_DbBackUp backup(FileName);
  backup.CheckRestorable();
}

bool BackUpHoldsQuestions(const std::string& FileName) {
  if (!FileExists(FileName)) return false;
  try {
    TLanBs_DbBackUp backup(FileName);
    return backup.HoldsBankSnapshot();
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

std::string RealPath(const std::string& Path) { return PlatformRealPath(Path); }

bool Within(const std::string& Path, const std::string& Folder) {
  return Path == Folder || Path.rfind(Folder == "/" ? Folder : Folder + "/", 0) == 0;
}

}  // namespace

bool InBankFolder(const std::string& FileName) {
  if (!Globe || FileName.empty()) return false;
  const std::string bankDir = ExtractFilePath(Globe->DbFileName);
  const std::string bank = RealPath(bankDir.empty() ? "." : bankDir);
  if (bank.empty()) return false;
  const std::string dir = ExtractFilePath(FileName);
  const std::string folder = RealPath(dir.empty() ? "." : dir);
  if (!folder.empty() && Within(folder, bank)) return true;
  // A link elsewhere that points at one of the bank's files.
  const std::string file = RealPath(FileName);
  return !file.empty() && Within(file, bank);
}

std::function<void(const std::string&)>& BackUpWrittenHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

void WriteBackUpFile(const std::string& Target) {
  if (InBankFolder(Target)) throw EBackUpRefused(Format(BankFolderRefusal, Target, ExtractFilePath(Globe->DbFileName)));
  // Beside the target, so that the rename stays within one file system and
  // replaces the old file in one step; a private name nobody else uses.
  const std::string dir = ExtractFilePath(Target);
  const std::string temp = PlatformMakeUniqueFile((dir.empty() ? std::string("./") : dir) + ".lorvane-backup-");
  if (temp.empty()) {
    const int e = errno;
    throw EBackUpIOError(Format("不能在文件夹%s中建立临时文件：%s", dir, std::strerror(e)), e);
  }
  try {
    BackUpLearnerData(temp);
    if (BackUpWrittenHook()) BackUpWrittenHook()(temp);
    {
      TLanBs_DbBackUp written(temp);
      written.CheckWritten();
    }
    if (!PlatformSyncFile(temp)) {
      const int e = errno;
      throw EBackUpIOError(Format("不能把文件%s写入磁盘：%s", temp, std::strerror(e)), e);
    }
    if (!PlatformReplaceFile(temp, Target)) {
      const int e = errno;
      throw EBackUpIOError(Format("不能把文件%s改名为%s：%s", temp, Target, std::strerror(e)), e);
    }
  } catch (...) {
    PlatformRemoveFile(temp);
    PlatformRemoveFile(temp + "-journal");
    throw;
  }
  // The new file is complete under its name by now; a folder that cannot be
  // flushed only leaves the rename to the system's own timing.
  PlatformSyncFolder(dir.empty() ? "." : dir);
}
