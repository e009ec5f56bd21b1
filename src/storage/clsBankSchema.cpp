// clsBankSchema: the table and index definitions of the database.
#include "storage/clsBankSchema.h"

#include <stdexcept>

#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"

namespace {

// Shorthands for the definitions below.
TColumnDef Key(const char* Name) { return {Name, "INTEGER NOT NULL PRIMARY KEY", false}; }
// Col and Mine build the same column and differ only in the third field: Mine sets it true for the
// learner columns that the program may change in an otherwise read-only bank table, and Col leaves
// it false.
TColumnDef Col(const char* Name, const char* Decl) { return {Name, Decl, false}; }
TColumnDef Mine(const char* Name, const char* Decl) { return {Name, Decl, true}; }

// Six TEXT option columns A to F, spliced after MainTitle into ATEST, XTEST, A3TestItem and BTEST;
// PDTEST lists only its own A and B instead.
std::vector<TColumnDef> Options() {
  return {Col("A", "TEXT"), Col("B", "TEXT"), Col("C", "TEXT"), Col("D", "TEXT"), Col("E", "TEXT"), Col("F", "TEXT")};
}

// A is taken by value and B is appended to it, so the columns keep A's order and then B's. For
// example, ATEST's nested Join gives ATestID, MainTitle, A to F, Answer, ItemNum: ten columns in
// that order.
std::vector<TColumnDef> Join(std::vector<TColumnDef> A, const std::vector<TColumnDef>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

// Tables are built in a fixed order, the bank tables first and the learner's data last.
// CreateBankSchema creates them in this order. The last field of each TTableDef is false for the
// bank tables and true for the five learner-data tables.
std::vector<TTableDef> MakeTables() {
  std::vector<TTableDef> T;
  // --- The question bank (read only for the program, apart from the
  //     learner columns marked Mine).
  T.push_back({"AppInfo",
               {Col("AppName", "TEXT"), Col("AppEName", "TEXT"), Col("AppVersion", "TEXT"), Col("DbVersion", "TEXT"),
                Col("ErrInfoUrl", "TEXT"), Col("Email", "TEXT"), Col("HomePage", "TEXT")},
               false});
  // Score is the only Mine column of Style, so the learner may change it while the rest of the
  // table stays as the bank shipped it.
  T.push_back({"Style",
               {Key("StyleID"), Col("Style", "TEXT NOT NULL DEFAULT ''"), Mine("Score", "FLOAT DEFAULT 1 NOT NULL"),
                Col("Explain", "TEXT NOT NULL DEFAULT ''"), Col("Type", "VARCHAR(10) NOT NULL"),
                Col("Sortid", "INTEGER DEFAULT 0 NOT NULL")},
               false});
  T.push_back({"Subject",
               {Key("SbjID"), Col("Subject", "TEXT NOT NULL DEFAULT ''"), Col("SortID", "INTEGER DEFAULT 0 NOT NULL"),
                Col("Enabled", "BOOLEAN DEFAULT 'TRUE' NOT NULL")},
               false});
  T.push_back({"Source",
               {Key("SrcID"), Col("Source", "TEXT NOT NULL DEFAULT ''"), Col("Sortid", "INTEGER DEFAULT 0 NOT NULL")},
               false});
  T.push_back({"Chapter",
               {Key("CptID"), Col("SrcID", "INTEGER NOT NULL"), Col("SbjID", "INTEGER NOT NULL"),
                Col("Chapter", "TEXT NOT NULL DEFAULT ''"), Col("Sortid", "INTEGER DEFAULT 0 NOT NULL"),
                Mine("TestedNum", "INTEGER DEFAULT 0 NOT NULL")},
               false});
  // AllTest refers to Style, Source, Subject and Chapter by their ids. Its last five columns are
  // Mine and hold the learner's state per question; UserNoteID starts at -1 while EplID and ImgID
  // start at 0.
  T.push_back({"AllTest",
               {Key("AllTestID"), Col("StyleID", "INTEGER NOT NULL"), Col("TableID", "INTEGER NOT NULL"),
                Col("SrcID", "INTEGER NOT NULL"), Col("SbjID", "INTEGER NOT NULL"), Col("CptID", "INTEGER NOT NULL"),
                Col("EplID", "INTEGER DEFAULT 0 NOT NULL"), Col("ImgID", "INTEGER DEFAULT 0 NOT NULL"),
                Col("OrderID", "INTEGER DEFAULT 0 NOT NULL"), Mine("TestedNum", "INTEGER DEFAULT 0 NOT NULL"),
                Mine("IsFav", "BOOLEAN DEFAULT 'FALSE' NOT NULL"), Mine("Star", "INTEGER DEFAULT 0 NOT NULL"),
                Mine("UserNoteID", "INTEGER DEFAULT -1 NOT NULL"), Mine("IsRight", "BOOLEAN DEFAULT 'FALSE' NOT NULL")},
               false});
  // EplID is the key that AllTest.EplID, A3TestItem.EplID and BTESTItem.EplID refer to by the same
  // name.
  T.push_back({"Explain", {Key("EplID"), Col("Explain", "TEXT")}, false});
  T.push_back({"ATEST",
               Join(Join({Key("ATestID"), Col("MainTitle", "TEXT")}, Options()),
                    {Col("Answer", "TEXT"), Col("ItemNum", "INTEGER DEFAULT 0 NOT NULL")}),
               false});
  T.push_back({"XTEST",
               Join(Join({Key("XTestID"), Col("MainTitle", "TEXT")}, Options()),
                    {Col("Answer", "TEXT"), Col("ItemNum", "INTEGER DEFAULT 0 NOT NULL")}),
               false});
  // Unlike the other choice tables, PDTEST has only the A and B options and no ItemNum.
  T.push_back({"PDTEST",
               {Key("PDTestID"), Col("MainTitle", "TEXT"), Col("A", "TEXT"), Col("B", "TEXT"), Col("Answer", "TEXT")},
               false});
  // JDTEST and TKTEST have the same three-column shape.
  T.push_back({"JDTEST", {Key("JDTestID"), Col("MainTitle", "TEXT"), Col("Answer", "TEXT")}, false});
  T.push_back({"TKTEST", {Key("TKTestID"), Col("MainTitle", "TEXT"), Col("Answer", "TEXT")}, false});
  // A3TEST holds only the shared front title; its items are A3TestItem rows that point back
  // through A3TestID, and IX_A3TestItem_Parent lists them in ItemOrder.
  T.push_back({"A3TEST", {Key("A3TestID"), Col("FrontTitle", "TEXT")}, false});
  T.push_back(
      {"A3TestItem",
       Join(Join({Key("A3TestItemID"), Col("A3TestID", "INTEGER NOT NULL"), Col("MainTitle", "TEXT")}, Options()),
            {Col("Answer", "TEXT"), Col("ItemOrder", "INTEGER DEFAULT 0 NOT NULL"),
             Col("ItemNum", "INTEGER DEFAULT 0 NOT NULL"), Col("ImgID", "INTEGER DEFAULT 0 NOT NULL"),
             Col("EplID", "INTEGER DEFAULT 0 NOT NULL"), Col("OrderID", "INTEGER DEFAULT 0 NOT NULL")}),
       false});
  T.push_back({"BTEST",
               Join(Join({Key("BTestID"), Col("MainTitle", "TEXT")}, Options()),
                    {Col("ItemNum", "INTEGER DEFAULT 0 NOT NULL")}),
               false});
  // BTESTItem points to its parent through BTESTID, which is indexed with ItemOrder like the A3
  // items.
  T.push_back({"BTESTItem",
               {Key("BTESTItemID"), Col("BTESTID", "INTEGER NOT NULL"), Col("BTitle", "TEXT"), Col("Answer", "TEXT"),
                Col("ItemOrder", "INTEGER DEFAULT 0 NOT NULL"), Col("ImgID", "INTEGER DEFAULT 0 NOT NULL"),
                Col("EplID", "INTEGER DEFAULT 0 NOT NULL"), Col("OrderID", "INTEGER DEFAULT 0 NOT NULL")},
               false});
  // TestInfo is the one bank table keyed by TEXT rather than by an INTEGER id.
  T.push_back(
      {"TestInfo", {Col("InfoID", "TEXT NOT NULL PRIMARY KEY"), Col("Title", "TEXT"), Col("Content", "TEXT")}, false});

  // --- The learner's data: the same columns as the backup file's tables.
  T.push_back({"History",
               {Mine("HistoryID", "INTEGER NOT NULL PRIMARY KEY"), Mine("Caption", "VARCHAR(100)"),
                Mine("TestNum", "INTEGER NOT NULL"), Mine("RightTestNum", "INTEGER NOT NULL"),
                Mine("ReplyStartTime", "DATE NOT NULL"), Mine("ReplyEndTime", "DATE NOT NULL"),
                Mine("OldHistoryID", "INTEGER DEFAULT -1 NOT NULL"), Mine("Cptid", "INTEGER DEFAULT -1 NOT NULL"),
                Mine("TestKind", "INTEGER NOT NULL"), Mine("Score", "FLOAT NOT NULL"),
                Mine("UserScore", "FLOAT NOT NULL"), Mine("ReplyDate", "DATE NOT NULL")},
               true});
  // Every column of ReplyLog is Mine. HistoryID and AllTestID are both indexed, so replies can be
  // found by session or by question.
  T.push_back({"ReplyLog",
               {Mine("ReplyLogID", "INTEGER NOT NULL PRIMARY KEY"), Mine("HistoryID", "INTEGER NOT NULL"),
                Mine("AllTestID", "INTEGER NOT NULL"), Mine("ChildTableName", "VARCHAR(20) NOT NULL"),
                Mine("ChildTableID", "INTEGER NOT NULL"), Mine("Answer", "TEXT NOT NULL"), Mine("Reply", "TEXT"),
                Mine("Score", "FLOAT NOT NULL"), Mine("UserScore", "FLOAT NOT NULL"),
                Mine("IsRight", "BOOLEAN DEFAULT 'FALSE' NOT NULL")},
               true});
  T.push_back(
      {"ReportError",
       {Mine("ReportErrorID", "INTEGER NOT NULL PRIMARY KEY"), Mine("AllTestID", "INTEGER NOT NULL"),
        Mine("Answer", "TEXT NOT NULL"), Mine("RightAnswer", "TEXT"), Mine("OtherError", "TEXT"),
        Mine("IsReport", "BOOLEAN DEFAULT 'FALSE' NOT NULL"), Mine("IsExport", "BOOLEAN DEFAULT 'FALSE' NOT NULL")},
       true});
  T.push_back(
      {"UserNote", {Mine("UserNoteID", "INTEGER NOT NULL PRIMARY KEY"), Mine("UserNote", "TEXT NOT NULL")}, true});
  // LastCptID is the column that CreateBankSchema leaves out when WithLastCptID is false.
  T.push_back({"UserSetting",
               {Mine("UserSettingID", "INTEGER NOT NULL PRIMARY KEY"), Mine("TestBgColor", "TEXT NOT NULL"),
                Mine("LastCptID", "INTEGER DEFAULT -1 NOT NULL")},
               true});
  return T;
}

// A linear scan that compares names with SameText, so "lastcptid" matches "LastCptID".
bool InList(const std::string& Name, const std::vector<std::string>& List) {
  for (const auto& S : List)
    if (SameText(S, Name)) return true;
  return false;
}

}  // namespace

// Schema is pasted directly before the bracketed table name, so it must be empty or end in a dot.
// IF NOT EXISTS makes the statements safe to run again on a file that already has these tables.
// They are not in BankTables, so CreateBankSchema never creates them.
std::vector<std::string> NotebookTableSQL(const std::string& Schema) {
  return {
      "CREATE TABLE IF NOT EXISTS " + Schema +
          "[WrongBook] ([AllTestID] INTEGER NOT NULL PRIMARY KEY,"
          "[WrongNum] INTEGER DEFAULT 0 NOT NULL,[RightStreak] INTEGER DEFAULT 0 NOT NULL,"
          "[Box] INTEGER DEFAULT 1 NOT NULL,[DueDate] DATE NOT NULL,[LastWrong] DATE NOT NULL,"
          "[LastWrongHistoryID] INTEGER DEFAULT 0 NOT NULL,[LastHistoryID] INTEGER DEFAULT 0 NOT NULL,"
          "[Removed] BOOLEAN DEFAULT 'FALSE' NOT NULL);",
      "CREATE TABLE IF NOT EXISTS " + Schema + "[WrongBookSetting] ([MasteryCount] INTEGER DEFAULT 2 NOT NULL);",
  };
}

// The names must match the two tables created by NotebookTableSQL; the vector is built once on
// first call.
const std::vector<std::string>& NotebookTableNames() {
  static const std::vector<std::string> names = {"WrongBook", "WrongBookSetting"};
  return names;
}

// Like the notebook tables, ExamPlan is made with IF NOT EXISTS and is outside BankTables; a new
// plan starts with TargetRate 60.
std::string ExamPlanTableSQL(const std::string& Schema) {
  // An empty ExamDate is a plan without a date (the learner cleared it).
  return "CREATE TABLE IF NOT EXISTS " + Schema +
         "[ExamPlan] ([ExamPlanID] INTEGER NOT NULL PRIMARY KEY,[ExamDate] DATE NOT NULL DEFAULT '',"
         "[TargetRate] INTEGER DEFAULT 60 NOT NULL);";
}

// Unlike the other extra tables, this statement has no IF NOT EXISTS, so SQLite refuses it when
// KeywordIndex is already there.
std::string KeywordIndexTableSQL(const std::string& Schema) {
  return "CREATE TABLE " + Schema + "[KeywordIndex] ([AllTestID] INTEGER NOT NULL PRIMARY KEY,[Body] BLOB NOT NULL)";
}

// Skipped columns are matched with SameText. First places the commas correctly even when the first
// column is skipped. For example, UserSetting with Skip {"LastCptID"} gives "CREATE TABLE
// [UserSetting] ([UserSettingID] INTEGER NOT NULL PRIMARY KEY,[TestBgColor] TEXT NOT NULL);".
std::string TTableDef::CreateSQL(const std::vector<std::string>& Skip) const {
  std::string S = "CREATE TABLE [" + Name + "] (";
  bool First = true;
  for (const auto& C : Columns) {
    if (InList(C.Name, Skip)) continue;
    if (!First) S += ",";
    S += "[" + C.Name + "] " + C.Decl;
    First = false;
  }
  return S + ");";
}

// Returns a pointer into Columns, valid while this TTableDef lives; for BankTables that is the
// whole run. Returns nullptr when no name matches, letter case ignored.
const TColumnDef* TTableDef::Column(const std::string& ColName) const {
  for (const auto& C : Columns)
    if (SameText(C.Name, ColName)) return &C;
  return nullptr;
}

// Lists every column, with no Skip, bracketed and comma-separated; Explain gives
// "[EplID],[Explain]", and a table with no columns gives "".
std::string TTableDef::ColumnList() const {
  std::string S;
  for (const auto& C : Columns) {
    if (!S.empty()) S += ",";
    S += "[" + C.Name + "]";
  }
  return S;
}

// The definitions are built once, on the first call, and the same reference is returned after
// that.
const std::vector<TTableDef>& BankTables() {
  static const std::vector<TTableDef> Tables = MakeTables();
  return Tables;
}

// Looks the name up ignoring case and throws std::out_of_range for a name not in BankTables, so
// callers cannot silently get a wrong table.
const TTableDef& BankTable(const std::string& Name) {
  for (const auto& T : BankTables())
    if (SameText(T.Name, Name)) return T;
  throw std::out_of_range("no table " + Name + " in the database definition");
}

// The indexes have no IF NOT EXISTS, so they belong to a freshly made schema and must run after
// their tables exist.
const std::vector<std::string>& BankIndexSQL() {
  static const std::vector<std::string> Indexes = {
      // Chapter practice and the chapter window: one chapter's questions by style, in bank order.
      "CREATE INDEX [IX_AllTest_Cpt] ON [AllTest] ([CptID],[StyleID],[OrderID]);",
      // Simulated exams and question lists draw by style.
      "CREATE INDEX [IX_AllTest_Style] ON [AllTest] ([StyleID],[OrderID]);",
      "CREATE INDEX [IX_AllTest_Sbj] ON [AllTest] ([SbjID]);",
      "CREATE INDEX [IX_Chapter_Place] ON [Chapter] ([SrcID],[SbjID],[Sortid]);",
      "CREATE INDEX [IX_A3TestItem_Parent] ON [A3TestItem] ([A3TestID],[ItemOrder]);",
      "CREATE INDEX [IX_BTESTItem_Parent] ON [BTESTItem] ([BTESTID],[ItemOrder]);",
      "CREATE INDEX [IX_ReplyLog_History] ON [ReplyLog] ([HistoryID]);",
      "CREATE INDEX [IX_ReplyLog_AllTest] ON [ReplyLog] ([AllTestID]);",
      "CREATE INDEX [IX_History_Date] ON [History] ([ReplyDate]);",
      "CREATE INDEX [IX_ReportError_AllTest] ON [ReportError] ([AllTestID]);",
  };
  return Indexes;
}

// Every table, index and the default UserSetting row go in one transaction. Any exception rolls
// back and is rethrown, so a failed call leaves none of its statements applied. CREATE TABLE has
// no IF NOT EXISTS here, so the database must not already hold these tables.
void CreateBankSchema(TLanDb_SQLite& Db, bool WithLastCptID) {
  Db.BeginTransaction();
  try {
    for (const auto& T : BankTables()) {
      std::vector<std::string> Skip;
      if (!WithLastCptID && SameText(T.Name, "UserSetting")) Skip.push_back("LastCptID");
      Db.ExecSQL(T.CreateSQL(Skip));
    }
    for (const auto& S : BankIndexSQL()) Db.ExecSQL(S);
    // DefaultUserSettingSQL runs only after all tables and indexes, because the UserSetting table
    // must exist before its row can be inserted.
    Db.ExecSQL(DefaultUserSettingSQL);
    Db.Commit();
  } catch (...) {
    Db.Rollback();
    throw;
  }
}

// Db exists only within this call, so the database is released on return, whether CreateBankSchema
// succeeds or throws.
void CreateBankFile(const std::string& FileName, bool WithLastCptID) {
  TLanDb_SQLite Db(FileName);
  CreateBankSchema(Db, WithLastCptID);
}
