// clsBankSchema: the one reference definition of the database — every table
// of the question bank and of the learner's data, with its indexes — and the
// code that creates it in an empty file.
#pragma once

#include <string>
#include <vector>

class TLanDb_SQLite;

/// One column: its name and its declaration after the name, exactly as it is
/// written in CREATE TABLE ("INTEGER DEFAULT -1 NOT NULL").
struct TColumnDef {
  std::string Name;
  std::string Decl;
  bool Learner = false;  // written by the program (the learner's data)
};

struct TTableDef {
  std::string Name;
  std::vector<TColumnDef> Columns;
  bool Learner = false;  // the whole table is the learner's data

  /// "CREATE TABLE [Name] (col decl,...);" — without the columns named in Skip
  /// (letter case ignored).
  std::string CreateSQL(const std::vector<std::string>& Skip = {}) const;
  /// The column by name (letter case ignored), nullptr when absent.
  const TColumnDef* Column(const std::string& Name) const;
  /// The column names joined by "," in order, each in square brackets.
  std::string ColumnList() const;
};

/// Every table, in creation order: AppInfo, Style, Subject, Source, Chapter,
/// AllTest, Explain, ATEST, XTEST, PDTEST, JDTEST, TKTEST, A3TEST, A3TestItem,
/// BTEST, BTESTItem, TestInfo, History, ReplyLog, ReportError, UserNote,
/// UserSetting. Column types make every column read as its kind: INTEGER,
/// FLOAT, BOOLEAN ('TRUE'/'FALSE'), DATE or TEXT/VARCHAR.
const std::vector<TTableDef>& BankTables();
/// The notebook of mistakes' own tables (clsWrongBook), which a bank gets
/// when the notebook is first used rather than when it is built: WrongBook,
/// WrongBookSetting. CREATE TABLE IF NOT EXISTS statements, each table
/// prefixed with Schema ("MainDb." for an attached bank; "" for main).
std::vector<std::string> NotebookTableSQL(const std::string& Schema = "");
/// Their names, in the same order.
const std::vector<std::string>& NotebookTableNames();

/// The exam plan's table (clsExamPlan): the exam date and the target rate the
/// learner chose, one row, created when the learner first sets a date. A
/// CREATE TABLE IF NOT EXISTS statement prefixed with Schema as above.
std::string ExamPlanTableSQL(const std::string& Schema = "");
/// Its name.
inline constexpr const char* ExamPlanTableName = "ExamPlan";

/// The keyword index's table (clsKeywordIndex fills it from the questions;
/// a bank without it is searched by the plain query). Named here, with the
/// other tables, because a backup holding the bank's questions carries it
/// too: [AllTestID] INTEGER PRIMARY KEY, [Body] BLOB.
inline constexpr const char* KeywordIndexTableName = "KeywordIndex";
/// Its CREATE TABLE statement, the table prefixed with Schema as above.
std::string KeywordIndexTableSQL(const std::string& Schema = "");

/// The table by name (letter case ignored); throws std::out_of_range.
const TTableDef& BankTable(const std::string& Name);
/// The CREATE INDEX statements of the program's queries.
const std::vector<std::string>& BankIndexSQL();

/// The row every database starts with in UserSetting.
inline constexpr const char* DefaultUserSettingSQL =
    "INSERT INTO [UserSetting] ([UserSettingID],[TestBgColor]) VALUES (1,'')";

/// Creates every table, the indexes and the UserSetting row in an empty
/// database, in one transaction. WithLastCptID = false leaves out
/// UserSetting.LastCptID, as in databases of older versions. Throws
/// ESQLiteException (e.g. when a table already exists); nothing is created then.
void CreateBankSchema(TLanDb_SQLite& Db, bool WithLastCptID = true);
/// Creates (or opens) the file FileName and runs CreateBankSchema on it.
void CreateBankFile(const std::string& FileName, bool WithLastCptID = true);
