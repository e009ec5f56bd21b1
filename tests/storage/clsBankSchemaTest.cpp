// Tests of the reference schema: every column reads as its kind, the learner
// defaults, and a failed creation leaving nothing behind.
#include "storage/clsBankSchema.h"

#include <gtest/gtest.h>

#include "storage/clsLanDb_SQLite.h"
#include "support/TempBank.h"

namespace {

// Reads each table of BankTables() back from a temporary bank and compares its result columns, in
// order, with the declared ones.
TEST(BankSchemaTest, EveryTableExistsWithItsColumns) {
  TTempBank Bank;
  for (const auto& T : BankTables()) {
    auto DS = Bank.Query("SELECT * FROM [" + T.Name + "]");
    // ASSERT ends the test on a count mismatch, so the loop below never indexes past T.Columns.
    ASSERT_EQ(DS->FieldCount(), static_cast<int>(T.Columns.size())) << T.Name;
    for (int I = 0; I < DS->FieldCount(); ++I) EXPECT_EQ(DS->Fields(I).FieldName(), T.Columns[I].Name);
  }
  // A fresh schema holds exactly one UserSetting row, and its LastCptID starts at -1.
  EXPECT_EQ(Bank.Value("SELECT COUNT(*) FROM UserSetting"), "1");
  EXPECT_EQ(Bank.Value("SELECT LastCptID FROM UserSetting"), "-1");
}

TEST(BankSchemaTest, LearnerColumnsHaveTheirDefaultsAndTypes) {
  TTempBank Bank;
  // The AllTest and ReplyLog rows name only some columns, so the others take their schema
  // defaults; the History row gives all twelve values by position.
  Bank.Exec(
      "INSERT INTO AllTest (AllTestID,StyleID,TableID,SrcID,SbjID,CptID) VALUES (1,1,1,1,1,1);"
      "INSERT INTO ReplyLog (ReplyLogID,HistoryID,AllTestID,ChildTableName,ChildTableID,Answer,Score,UserScore)"
      " VALUES (1,1,1,'NoChildTable',0,'A',1,0);"
      "INSERT INTO History VALUES (1,'第一章',10,8,'2024-03-01 08:00:00','2024-03-01 08:30:00',-1,3,1,10,8,"
      "'2024-03-01');");
  // Selects only the AllTest columns the insert left out, so each value read is a default.
  auto A = Bank.Query("SELECT TestedNum,IsFav,Star,UserNoteID,IsRight,EplID,ImgID FROM AllTest");
  const struct {
    const char* Name;
    TLanFieldType Type;
    std::string Value;
  } Cases[] = {
      {"TestedNum", TLanFieldType::ftLargeInt, "0"},  {"IsFav", TLanFieldType::ftBoolean, "FALSE"},
      {"Star", TLanFieldType::ftLargeInt, "0"},       {"UserNoteID", TLanFieldType::ftLargeInt, "-1"},
      {"IsRight", TLanFieldType::ftBoolean, "FALSE"}, {"EplID", TLanFieldType::ftLargeInt, "0"},
      {"ImgID", TLanFieldType::ftLargeInt, "0"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(A->FieldByName(C.Name).DataType(), C.Type) << C.Name;
    // Booleans default to the text "FALSE"; UserNoteID defaults to -1, while the counts and ids
    // default to 0.
    EXPECT_EQ(A->FieldByName(C.Name).AsString(), C.Value) << C.Name;
  }
  auto R = Bank.Query("SELECT IsRight,Score FROM ReplyLog");
  // IsRight was not given in the ReplyLog insert, yet it reads as false.
  EXPECT_FALSE(R->FieldByName("IsRight").AsBoolean());
  EXPECT_EQ(R->FieldByName("Score").DataType(), TLanFieldType::ftFloat);
  auto H = Bank.Query("SELECT Caption,ReplyDate,UserScore FROM History");
  EXPECT_EQ(H->FieldByName("Caption").DataType(), TLanFieldType::ftMemo);
  // ReplyDate comes back as the date text inserted, not as a date-time.
  EXPECT_EQ(H->FieldByName("ReplyDate").AsString(), "2024-03-01");
  EXPECT_EQ(H->FieldByName("UserScore").AsFloat(), 8.0);
  EXPECT_EQ(Bank.Query("SELECT Score FROM Style")->Fields(0).DataType(), TLanFieldType::ftFloat);
}

TEST(BankSchemaTest, FailedCreationLeavesTheFileEmpty) {
  TTempBank Bank;
  const std::string File = Bank.Home() + "Data/half.db";
  {
    TLanDb_SQLite Db(File);
    Db.ExecSQL("CREATE TABLE [History] (X INTEGER)");  // creation stops at History
    EXPECT_THROW(CreateBankSchema(Db), ESQLiteException);
  }
  TLanDb_SQLite Db(File);
  // Only the test's own History table remains, so the tables made before the failure were rolled
  // back.
  EXPECT_EQ(Db.GetDataSet("SELECT COUNT(*) FROM sqlite_master")->Fields(0).AsInteger(), 1);
}

TEST(BankSchemaTest, OldSchemaLacksOnlyLastCptID) {
  // The lookup by "usersetting" still finds UserSetting, and the listed LastCptID column is left
  // out of the statement.
  EXPECT_EQ(BankTable("usersetting").CreateSQL({"LastCptID"}),
            "CREATE TABLE [UserSetting] ([UserSettingID] INTEGER NOT NULL PRIMARY KEY,"
            "[TestBgColor] TEXT NOT NULL);");
  // An unknown table name throws instead of returning an empty definition.
  EXPECT_THROW(BankTable("Nope"), std::out_of_range);
}

}  // namespace
