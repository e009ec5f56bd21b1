// clsLanBs_DbBackUp: backup and restore of the learner's data.
#include "storage/clsLanBs_DbBackUp.h"

#include <cassert>
#include <cstdio>
#include <memory>

#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsLanDataSet.h"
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

const char* const CopyToBackUpSQL[] = {
    "INSERT INTO [History] SELECT * FROM MainDb.[History]",
    "INSERT INTO [ReplyLog] SELECT * FROM MainDb.[ReplyLog]",
    "INSERT INTO [UserNote] SELECT * FROM MainDb.[UserNote]",
    "INSERT INTO [AllTest] SELECT [AllTestid],[TestedNum],[IsFav],[Star],[UserNoteID],[IsRight] FROM "
    "MainDb.[AllTest]",
    "INSERT INTO [Chapter] SELECT [CptID],[TestedNum] FROM MainDb.[Chapter]",
    "INSERT INTO [UserSetting] SELECT * FROM MainDb.[UserSetting]",
    "INSERT INTO [Style] SELECT [StyleID],[Score] FROM MainDb.[Style]",
    "INSERT INTO [ReportError] SELECT * FROM MainDb.[ReportError]",
};
const size_t UserSettingCopy = 5;

// A database of an older version has no LastCptID yet; its row goes into the
// backup with the column's default instead of failing on the column count.
const char* const OldUserSettingCopySQL =
    "INSERT INTO [UserSetting] ([UserSettingID],[TestBgColor]) SELECT [UserSettingID],[TestBgColor] FROM "
    "MainDb.[UserSetting]";

const char* const ReplaceTableSQL[][2] = {
    {"DELETE FROM MainDb.[History]", "INSERT INTO MainDb.[History] SELECT * FROM [History]"},
    {"DELETE FROM MainDb.[ReplyLog]", "INSERT INTO MainDb.[ReplyLog] SELECT * FROM [ReplyLog]"},
    {"DELETE FROM MainDb.[UserNote]", "INSERT INTO MainDb.[UserNote] SELECT * FROM [UserNote]"},
    {"DELETE FROM MainDb.[ReportError]", "INSERT INTO MainDb.[ReportError] SELECT * FROM [ReportError]"},
};

}  // namespace

void TLanBs_DbBackUp::AttachMainDb() {
  // The path is bound, never spliced into the statement: a folder name with
  // a quote or a bracket must neither break nor change the SQL.
  assert(Globe && "clsLanBs_DbBackUp: Globe must exist");
  ExecSQLParams("ATTACH DATABASE ? AS MainDb", {Globe->DbFileName});
}

void TLanBs_DbBackUp::BackUp() {
  AttachMainDb();
  bool oldUserSetting =
      GetDataSet("SELECT COUNT(*) AS N FROM pragma_table_info('UserSetting','MainDb') WHERE name='LastCptID'")
          ->FieldByName("N")
          .AsInteger() == 0;
  // One transaction: a backup that fails halfway must not leave a file that
  // looks complete and would restore as empty tables.
  BeginTransaction();
  try {
    for (const std::string& sql : BackUpTableSQL()) ExecSQL(sql);
    for (size_t i = 0; i < std::size(CopyToBackUpSQL); ++i)
      ExecSQL(i == UserSettingCopy && oldUserSetting ? OldUserSettingCopySQL : CopyToBackUpSQL[i]);
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
  ExecSQL("DETACH DATABASE MainDb");
}

void TLanBs_DbBackUp::CheckBackUpTables() {
  // Asked before MainDb is attached: afterwards a table missing here would
  // silently resolve to the main database's own table, and a restore from a
  // foreign file would replace the learner's history with nothing.
  for (const std::string& table : BackUpTableNames()) GetDataSet("SELECT * FROM [" + table + "] LIMIT 0");
}

void TLanBs_DbBackUp::Restore() {
  CheckBackUpTables();
  AttachMainDb();
  BeginTransaction();
  try {
    for (const auto& pair : ReplaceTableSQL) {
      ExecSQL(pair[0]);
      ExecSQL(pair[1]);
    }

    auto setting = GetDataSet("SELECT [TestBgColor] FROM [UserSetting]");
    if (setting->RecordCount() > 0) {
      setting->First();
      // A text out of a file from anywhere: bound, not spliced.
      ExecSQLParams("UPDATE MainDb.[UserSetting] SET [TestBgColor]=?", {setting->Fields(0).AsString()});
    }

    auto marks = GetDataSet("SELECT [AllTestid],[TestedNum],[IsFav],[Star],[UserNoteID],[IsRight] FROM [AllTest]");
    for (marks->First(); !marks->Eof(); marks->Next())
      ExecSQL(Format("UPDATE MainDb.[AllTest] SET [TestedNum]=%d,[IsFav]='%s',[Star]=%d,[UserNoteID]=%d,"
                     "[IsRight]='%s' WHERE [AllTestid]=%d",
                     marks->Fields(1).AsInteger(), BoolToText(marks->Fields(2).AsBoolean()),
                     marks->Fields(3).AsInteger(), marks->Fields(4).AsInteger(),
                     BoolToText(marks->Fields(5).AsBoolean()), marks->Fields(0).AsInteger()));

    auto chapters = GetDataSet("SELECT [CptID],[TestedNum] FROM [Chapter]");
    for (chapters->First(); !chapters->Eof(); chapters->Next())
      ExecSQL(Format("UPDATE MainDb.[Chapter] SET [TestedNum]=%d WHERE [CptID]=%d", chapters->Fields(1).AsInteger(),
                     chapters->Fields(0).AsInteger()));

    auto styles = GetDataSet("SELECT [StyleID],[Score] FROM [Style]");
    for (styles->First(); !styles->Eof(); styles->Next())
      ExecSQL(Format("UPDATE MainDb.[Style] SET [Score]=%s WHERE [StyleID]=%d",
                     FormatScoreSQL(styles->Fields(1).AsFloat()), styles->Fields(0).AsInteger()));

    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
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
