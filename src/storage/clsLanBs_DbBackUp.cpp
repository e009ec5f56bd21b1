// clsLanBs_DbBackUp: backup and restore of the learner's data.
#include "storage/clsLanBs_DbBackUp.h"

#include <sqlite3.h>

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

namespace {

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

void TLanBs_DbBackUp::BackUp() {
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
    ExecSQL(Format("PRAGMA main.user_version = %d", BackUpFormatVersion));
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

// The tables a restore copies, each with the program's own definition: the
// bank's for the tables copied whole, the file's for the marks, the
// notebook's and the plan's. Read back from an in-memory database built from
// those very statements, so the rules cannot drift from the schema.
const std::vector<TTableRules>& RestoredTableRules() {
  static const std::vector<TTableRules> rules = [] {
    std::vector<std::pair<std::string, std::string>> defs;
    for (const char* t : WholeTables) defs.emplace_back(t, BankTable(t).CreateSQL());
    for (size_t i = 0; i < BackUpTableNames().size(); ++i) {
      const std::string& t = BackUpTableNames()[i];
      if (t == "AllTest" || t == "Chapter" || t == "Style") defs.emplace_back(t, BackUpTableSQL()[i]);
    }
    for (size_t i = 0; i < NotebookTableNames().size(); ++i)
      defs.emplace_back(NotebookTableNames()[i], NotebookTableSQL()[i]);
    defs.emplace_back(ExamPlanTableName, ExamPlanTableSQL());

    TLanDb_SQLite db(":memory:");
    std::vector<TTableRules> out;
    for (const auto& [name, sql] : defs) {
      db.ExecSQL(sql);
      TTableRules table{name, {}};
      auto cols = db.GetDataSetParams(
          "SELECT name, type, \"notnull\", IFNULL(dflt_value,'') FROM pragma_table_info(?) ORDER BY cid", {name});
      for (cols->First(); !cols->Eof(); cols->Next()) {
        if (SameText(name, "UserSetting") && KeptOnRestore(cols->Fields(0).AsString())) continue;
        table.Columns.push_back({cols->Fields(0).AsString(), KindOfType(cols->Fields(1).AsString()),
                                 cols->Fields(2).AsInteger() != 0, cols->Fields(3).AsString() == "''"});
      }
      out.push_back(std::move(table));
    }
    return out;
  }();
  return rules;
}

enum class TFaultKind { Null, Integer, Number, Boolean, Date, NoHistory };

// The first faulty value of a table: its rowid, column and text.
struct TValueFault {
  long long RowId = LLONG_MAX;
  std::string Column;
  TFaultKind Kind = TFaultKind::Null;
  std::string Value;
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
          Consider(fault, {rows->Fields(0).AsLargeInt(), C.Name, TFaultKind::Boolean, rows->Fields(1).AsString()});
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
        Consider(fault, {rows->Fields(0).AsLargeInt(), C.Name, TFaultKind::Date, text});
        break;
      }
      break;
    }
  }
  return fault;
}

// A reply whose test the file does not hold: the history window and the
// notebook would look for a test that is not there.
TValueFault FirstReplyWithoutTest(TLanDb_SQLite& Db) {
  auto rows = Db.GetDataSet(
      "SELECT rowid, CAST([HistoryID] AS TEXT) FROM main.[ReplyLog] WHERE [HistoryID] NOT IN "
      "(SELECT [HistoryID] FROM main.[History]) ORDER BY rowid LIMIT 1");
  if (rows->RecordCount() == 0) return {};
  rows->First();
  return {rows->Fields(0).AsLargeInt(), "HistoryID", TFaultKind::NoHistory, rows->Fields(1).AsString()};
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
    case TFaultKind::NoHistory: what = Format("（%s）在History表中没有对应的记录", v); break;
  }
  return Format("备份文件中%s表第%s行的%s%s，无法还原。", Table, std::to_string(Row), F.Column, what);
}

}  // namespace

void TLanBs_DbBackUp::CheckValues() {
  for (const TTableRules& table : RestoredTableRules()) {
    // The eight tables are there (CheckBackUpTables); the notebook's and the
    // plan's may not be. A column the file lacks takes its default.
    if (!HasTable(table.Name, "main")) continue;
    const std::vector<std::string> have = ColumnsOf(table.Name, "main");
    TValueFault first;
    for (const TColumnRule& c : table.Columns) {
      bool present = false;
      for (const std::string& h : have) present = present || SameText(h, c.Name);
      if (present) Consider(first, FirstFault(*this, table.Name, c));
    }
    if (SameText(table.Name, "ReplyLog")) Consider(first, FirstReplyWithoutTest(*this));
    if (!first.Found()) continue;
    auto row =
        GetDataSet(Format("SELECT COUNT(*) FROM main.[%s] WHERE rowid <= %s", table.Name, std::to_string(first.RowId)));
    row->First();
    throw EBackUpRefused(DescribeFault(table.Name, row->Fields(0).AsLargeInt(), first));
  }
}

void TLanBs_DbBackUp::CheckWritten() {
  auto rows = GetDataSet("PRAGMA integrity_check");
  rows->First();
  if (rows->RecordCount() != 1 || rows->Fields(0).AsString() != "ok")
    throw ESQLiteException(Format("备份文件%s没有通过完整性检查：%s", DbFileName(),
                                  rows->Eof() ? std::string() : rows->Fields(0).AsString()),
                           SQLITE_CORRUPT);
  CheckBackUpTables();
  if (FileFormat() != BackUpFormatVersion)
    throw ESQLiteException(Format("备份文件%s的格式编号是%d，不是%d", DbFileName(), FileFormat(), BackUpFormatVersion),
                           SQLITE_CORRUPT);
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
  CheckValues();
}

void TLanBs_DbBackUp::Restore() {
  CheckRestorable();
  AttachMainDb();
  BeginTransaction();
  try {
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

void BackUpLearnerData(const std::string& FileName) {
  const bool existed = FileExists(FileName);
  try {
    TLanBs_DbBackUp backup(FileName);
    backup.BackUp();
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
  TTestStyle::FreeCache();
}

void CheckBackUpFile(const std::string& FileName) {
  if (!FileExists(FileName)) throw ESQLiteException("Failed to open database \"" + FileName + "\" : file not found");
  TLanBs_DbBackUp backup(FileName);
  backup.CheckRestorable();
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
