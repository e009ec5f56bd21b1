// Tests of the access layer: errors, field types, parameters, transactions.
#include "storage/clsLanDb_SQLite.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "storage/clsLanBs_Base.h"
#include "support/TempBank.h"

namespace {

// Each test gets a fresh TTempBank, and File() names a scratch database inside that bank's Data
// folder, so the tests open their own file rather than the bank's database.
class LanDbTest : public ::testing::Test {
 protected:
  TTempBank Bank;
  std::string File() const { return Bank.Home() + "Data/scratch.db"; }
};

// F runs, and the what() text of any ESQLiteException it throws is returned. A call that finishes
// returns "(no exception)", so a comparison with an expected message fails visibly instead of
// passing. Other exception types are not caught and fail the test.
std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const ESQLiteException& E) {
    return E.what();
  }
  return "(no exception)";
}

// A declared type decides the field type only when it matches exactly as written. BOOLEAN gives
// ftBoolean but lower-case boolean gives ftMemo. NUMERIC, FLOAT, DOUBLE and REAL give ftFloat,
// while VARCHAR(100), TEXT and DATE give ftMemo. Expressions and the undeclared column take their
// type from the first row's value: 8 gives ftLargeInt, 1.5 ftFloat, 'x' ftMemo, NULL ftMemo and
// x'01' ftBlob.
TEST_F(LanDbTest, FieldTypesFollowDeclaredTypesExactlyElseFirstRowValue) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL(
      "CREATE TABLE T (I INTEGER, B BOOLEAN, N NUMERIC, F FLOAT, D DOUBLE, R REAL, BL BLOB, "
      "V VARCHAR(100), TX TEXT, DT DATE, LB boolean, NODECL)");
  Db.ExecSQL("INSERT INTO T VALUES (1,'TRUE',2,3.5,4.5,5.5,x'00','v','t','2024-01-02','yes',8)");
  auto DS = Db.GetDataSet(
      "SELECT I,B,N,F,D,R,BL,V,TX,DT,LB,NODECL,MAX(I) AS MX,COUNT(*) AS CNT,1.5 AS FL,'x' AS S,"
      "NULL AS NU,x'01' AS XB FROM T");
  const struct {
    const char* Name;
    TLanFieldType Type;
  } Cases[] = {
      {"I", TLanFieldType::ftLargeInt},      {"B", TLanFieldType::ftBoolean},   {"N", TLanFieldType::ftFloat},
      {"F", TLanFieldType::ftFloat},         {"D", TLanFieldType::ftFloat},     {"R", TLanFieldType::ftFloat},
      {"BL", TLanFieldType::ftBlob},         {"V", TLanFieldType::ftMemo},      {"TX", TLanFieldType::ftMemo},
      {"DT", TLanFieldType::ftMemo},         {"LB", TLanFieldType::ftMemo},  // declared types are compared as written
      {"NODECL", TLanFieldType::ftLargeInt}, {"MX", TLanFieldType::ftLargeInt}, {"CNT", TLanFieldType::ftLargeInt},
      {"FL", TLanFieldType::ftFloat},        {"S", TLanFieldType::ftMemo},      {"NU", TLanFieldType::ftMemo},
      {"XB", TLanFieldType::ftBlob},
  };
  for (const auto& C : Cases) EXPECT_EQ(DS->FieldByName(C.Name).DataType(), C.Type) << C.Name;
  // The lower-case names here still find their columns, so FieldByName ignores case.
  EXPECT_EQ(DS->FieldByName("f").AsFloat(), 3.5);
  EXPECT_EQ(DS->FieldByName("lb").AsString(), "yes");
  EXPECT_EQ(DS->FieldByName("dt").AsString(), "2024-01-02");
  // The blob x'00' reads back as a one-byte string holding a zero byte, so AsString keeps embedded
  // NULs.
  EXPECT_EQ(DS->FieldByName("bl").AsString(), std::string(1, '\0'));
  EXPECT_TRUE(DS->FieldByName("NU").IsNull());
  // A NULL value reads as the empty string while IsNull still reports it.
  EXPECT_EQ(DS->FieldByName("NU").AsString(), "");
}

TEST_F(LanDbTest, BooleanColumnsReadStoredTextsAndRejectOtherWords) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL("CREATE TABLE T (K INTEGER, B BOOLEAN)");
  // The expected values show how a BOOLEAN column reads. 'TRUE' and 'true' are true, and ' False '
  // with blanks is false. NULL is false, integer 0 is false and 1 is true.
  Db.ExecSQL("INSERT INTO T VALUES (1,'TRUE'),(2,'true'),(3,' False '),(4,NULL),(5,0),(6,1)");
  auto DS = Db.GetDataSet("SELECT B FROM T ORDER BY K");
  const bool Expected[] = {true, true, false, false, false, true};
  for (bool E : Expected) {
    // ASSERT stops the loop if there are fewer rows than expected, so Fields(0) is never read past
    // the end.
    ASSERT_FALSE(DS->Eof());
    EXPECT_EQ(DS->Fields(0).AsBoolean(), E) << "row " << DS->RecNo();
    DS->Next();
  }
  EXPECT_TRUE(DS->Eof());

  Db.ExecSQL("INSERT INTO T VALUES (7,'YES')");
  // GetDataSet alone throws once the 'YES' row exists, so the conversion happens while the result
  // set is built, not on AsBoolean. The fixed message quotes the rejected text.
  EXPECT_EQ(MessageOf([&] { Db.GetDataSet("SELECT B FROM T"); }), "不能将'YES'转换为逻辑值");
}

// Each case runs its lambda and must produce exactly this message. Blank SQL cannot be prepared. A
// SELECT given to ExecSQL fails because it yields a row. ExecSQLParams and UpdateBlob both demand
// a ?. A failing second statement is reported with the whole SQL string quoted.
TEST_F(LanDbTest, FailuresRaiseTheirFixedMessages) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL("CREATE TABLE T (K INTEGER PRIMARY KEY, S TEXT)");
  const struct {
    const char* What;
    std::function<void()> Run;
    std::string Message;
  } Cases[] = {
      {"syntax error", [&] { Db.ExecSQL("SELEC 1"); },
       "Error executing SQL \"SELEC 1\" : near \"SELEC\": syntax error"},
      {"missing table", [&] { Db.GetDataSet("SELECT * FROM Nope"); },
       "Error executing SQL \"SELECT * FROM Nope\" : no such table: Nope"},
      {"no statement", [&] { Db.ExecSQL("   "); }, "Could not prepare SQL statement"},
      {"row where completion is required", [&] { Db.ExecSQL("SELECT 1"); },
       "Error executing SQL statement \"SELECT 1\" : another row available"},
      {"no parameter", [&] { Db.ExecSQLParams("DELETE FROM T", {"x"}); }, "SQL must include a ? parameter"},
      {"blob without parameter",
       [&] {
         std::istringstream S("x");
         Db.UpdateBlob("UPDATE T SET S=1", S);
       },
       "SQL must include a ? parameter"},
      {"constraint", [&] { Db.ExecSQLParams("INSERT INTO T VALUES (1,?);INSERT INTO T VALUES (1,?)", {"a"}); },
       "Error executing SQL statement \"INSERT INTO T VALUES (1,?);INSERT INTO T VALUES (1,?)\" : "
       "UNIQUE constraint failed: T.K"},
  };
  for (const auto& C : Cases) EXPECT_EQ(MessageOf(C.Run), C.Message) << C.What;

  // Opening a file under folders that do not exist throws from the constructor, and the message
  // includes the path.
  EXPECT_EQ(MessageOf([&] { TLanDb_SQLite Bad(Bank.Home() + "no/such/folder/x.db"); }),
            "Failed to open database \"" + Bank.Home() + "no/such/folder/x.db\" : unable to open database file");
}

// A query with no rows still exposes its columns with their declared spelling. A lookup in another
// case finds them, and reading them gives "". An unknown name gives nullptr from FindField but
// throws from FieldByName.
TEST_F(LanDbTest, EmptyResultKeepsFieldNames) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL("CREATE TABLE T (KeyID INTEGER, Name TEXT)");
  auto DS = Db.GetDataSet("SELECT KeyID, Name FROM T");
  EXPECT_EQ(DS->RecordCount(), 0);
  EXPECT_TRUE(DS->Eof());
  ASSERT_EQ(DS->FieldCount(), 2);
  EXPECT_EQ(DS->Fields(0).FieldName(), "KeyID");
  EXPECT_EQ(DS->FieldByName("NAME").FieldName(), "Name");
  EXPECT_EQ(DS->FieldByName("name").AsString(), "");
  EXPECT_EQ(DS->FindField("Other"), nullptr);
  EXPECT_THROW(DS->FieldByName("Other"), ESQLiteException);
}

// GetTableMaxID gives 0 for an empty table. After inserting 3, 12 and 7 it gives 12, the largest
// key rather than the last one inserted. GetMaxID is checked only in release builds, where it
// throws logic_error.
TEST_F(LanDbTest, GetTableMaxIDIsZeroOnEmptyTableElseLargestKey) {
  TLanBs_Base Db(File());
  Db.ExecSQL("CREATE TABLE [History] (HistoryID INTEGER NOT NULL PRIMARY KEY)");
  EXPECT_EQ(Db.GetTableMaxID("History", "HistoryID"), 0);
  Db.ExecSQL("INSERT INTO History VALUES (3),(12),(7)");
  EXPECT_EQ(Db.GetTableMaxID("History", "HistoryID"), 12);
#ifdef NDEBUG
  EXPECT_THROW(Db.GetMaxID(), std::logic_error);  // not a key-making table class (asserts in debug)
#endif
}

// The texts are bound as parameters, not spliced into the SQL, so the single quote, the full-width
// semicolon, the double quotes and the doubled quote all come back unchanged.
TEST_F(LanDbTest, ExecSQLParamsStoresQuotesAndChineseUnchanged) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL("CREATE TABLE T (A TEXT, B TEXT, C TEXT)");
  Db.ExecSQL("CREATE TABLE U (A TEXT)");
  const TArrPChar P = {"it's", "答案'；\"x\"", "O''Brien 中文"};
  Db.ExecSQLParams("INSERT INTO T VALUES (?,?,?);INSERT INTO U VALUES (?)", P);
  auto DS = Db.GetDataSet("SELECT A,B,C FROM T");
  ASSERT_EQ(DS->RecordCount(), 1);
  EXPECT_EQ(DS->FieldByName("A").AsString(), P[0]);
  EXPECT_EQ(DS->FieldByName("B").AsString(), P[1]);
  EXPECT_EQ(DS->FieldByName("C").AsString(), P[2]);
  // Every statement gets the same list from its first element.
  auto U = Db.GetDataSet("SELECT A FROM U");
  ASSERT_EQ(U->RecordCount(), 1);
  // U's only ? receives P[0], not P[3].
  EXPECT_EQ(U->Fields(0).AsString(), P[0]);
}

// Blanks after the last semicolon count as a further statement that cannot be prepared. A SQL
// string ending in a bare ";" is accepted.
TEST_F(LanDbTest, ExecSQLParamsWithBlanksAfterTheLastStatementFails) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL("CREATE TABLE T (A TEXT)");
  EXPECT_EQ(MessageOf([&] { Db.ExecSQLParams("INSERT INTO T VALUES (?);  ", {"x"}); }),
            "Could not prepare SQL statement");
  EXPECT_NO_THROW(Db.ExecSQLParams("INSERT INTO T VALUES (?);", {"y"}));
}

// A second BeginTransaction throws. Row 1 is committed and row 2 is rolled back. Row 3 sits in a
// transaction still open when Db is destroyed and is not kept, so a new connection sees only "1"
// and no open transaction.
TEST_F(LanDbTest, TransactionsCommitRollBackAndRefuseASecondBegin) {
  {
    TLanDb_SQLite Db(File());
    Db.ExecSQL("CREATE TABLE T (A INTEGER)");
    Db.BeginTransaction();
    Db.ExecSQL("INSERT INTO T VALUES (1)");
    EXPECT_EQ(MessageOf([&] { Db.BeginTransaction(); }), "Transaction already open");
    Db.Commit();
    Db.BeginTransaction();
    Db.ExecSQL("INSERT INTO T VALUES (2)");
    Db.Rollback();
    Db.BeginTransaction();
    Db.ExecSQL("INSERT INTO T VALUES (3)");
    // freed inside the transaction
  }
  TLanDb_SQLite Db(File());
  auto DS = Db.GetDataSet("SELECT GROUP_CONCAT(A) FROM T");
  EXPECT_EQ(DS->Fields(0).AsString(), "1");
  EXPECT_FALSE(Db.InTransaction());
}

// INSERT OR ROLLBACK makes SQLite end the transaction on the duplicate key. Rollback called
// afterwards must not throw, the caught message keeps the constraint text, and a new transaction
// can begin. Only the pre-existing row 1 remains, because row 2 went with the rollback.
TEST_F(LanDbTest, RollbackAfterSQLiteEndedTheTransactionKeepsTheOriginalError) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL("CREATE TABLE T (A INTEGER PRIMARY KEY)");
  Db.ExecSQL("INSERT INTO T VALUES (1)");
  Db.BeginTransaction();
  Db.ExecSQL("INSERT INTO T VALUES (2)");
  std::string Caught;
  try {
    Db.ExecSQL("INSERT OR ROLLBACK INTO T VALUES (1)");  // SQLite rolls back by itself
  } catch (const ESQLiteException& E) {
    Caught = E.what();
    EXPECT_NO_THROW(Db.Rollback());
  }
  EXPECT_NE(Caught.find("UNIQUE constraint failed"), std::string::npos) << Caught;
  EXPECT_NO_THROW(Db.BeginTransaction());
  Db.Commit();
  EXPECT_EQ(Db.GetDataSet("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 1);
}

TEST_F(LanDbTest, UpdateBlobStoresTheWholeStreamAndVacuumRuns) {
  TLanDb_SQLite Db(File());
  Db.ExecSQL("CREATE TABLE T (K INTEGER, D BLOB)");
  Db.ExecSQL("INSERT INTO T VALUES (1, NULL)");
  // The length argument keeps the embedded zero byte; without it the string would stop at "a". The
  // 0xff byte checks that high bytes survive too.
  const std::string Bytes("a\0b\xff", 4);
  std::istringstream S(Bytes);
  Db.UpdateBlob("UPDATE T SET D=? WHERE K=1", S);
  auto DS = Db.GetDataSet("SELECT D FROM T");
  EXPECT_EQ(DS->Fields(0).DataType(), TLanFieldType::ftBlob);
  EXPECT_EQ(DS->Fields(0).AsString(), Bytes);
  EXPECT_NO_THROW(Db.Vacuum());
}

TEST_F(LanDbTest, PragmasAreSetAtOpen) {
  TLanDb_SQLite Db(File());
  EXPECT_EQ(Db.GetDataSet("PRAGMA synchronous")->Fields(0).AsInteger(), 1);  // NORMAL
  EXPECT_EQ(Db.GetDataSet("PRAGMA temp_store")->Fields(0).AsInteger(), 2);   // MEMORY
}

}  // namespace
