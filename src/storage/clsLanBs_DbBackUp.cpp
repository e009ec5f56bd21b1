// clsLanBs_DbBackUp: backup and restore of the learner's data.
#include "storage/clsLanBs_DbBackUp.h"

#include <cassert>
#include <cstdio>
#include <memory>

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

void TLanBs_DbBackUp::Restore() {
  // A file of a later format may hold data this program would only half
  // read: refused before anything is read or written.
  auto version = GetDataSet("PRAGMA main.user_version");
  version->First();
  const int format = version->Eof() ? 0 : version->Fields(0).AsInteger();
  if (format > BackUpFormatVersion)
    throw ESQLiteException(Format("backup format %d is newer than %d", format, BackUpFormatVersion));
  CheckBackUpTables();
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
    if (!existed) std::remove(FileName.c_str());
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
