// The shipped demo bank: it must build from its sources, pass `check`, and
// keep the mix a learner and the browser tests rely on.
#include <gtest/gtest.h>

#include <map>

#include "bank/clsBankCheck.h"
#include "bank/clsBankWriter.h"
#include "shell/clsEncryptDataBase.h"
#include "storage/clsLanDataSet.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/FixtureBank.h"

// Builds the demo bank from the source tree into a temporary folder and checks it. It then opens
// the bank with SQLite and counts rows to pin the mix of chapters, sources, subjects, styles and
// question types.
TEST(DemoBank, BuildsChecksCleanAndKeepsItsMix) {
  TFixtureDir dir;
  const std::string db = dir.Path() + "/Maindb.db";
  const std::string images = std::string(LORVANE_SOURCE_DIR) + "/Menu/TestImages";

  TBankFaults faults = BuildBank(std::string(LORVANE_SOURCE_DIR) + "/bank/demo", db, {images, true});
  // The streamed message is evaluated only when the assertion fails, so front() is never called on
  // an empty list.
  ASSERT_TRUE(faults.empty()) << FormatBankFault(faults.front());
  faults = CheckBank(db, {images});
  ASSERT_TRUE(faults.empty()) << FormatBankFault(faults.front());

  // The built file is read through SQLite only after UnlockDbHeader succeeds on it.
  ASSERT_TRUE(UnlockDbHeader(db));
  TLanDb_SQLite bank(db);
  // Each query returns one row with one integer column, which the lambda reads.
  auto count = [&](const std::string& sql) {
    auto ds = bank.GetDataSet(sql);
    return ds->Fields(0).AsInteger();
  };
  EXPECT_EQ(count("SELECT COUNT(*) FROM [AllTest]"), 300);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [Chapter]"), 12);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [Source]"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [Subject]"), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [Style]"), 8);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [TestInfo]"), 6);
  EXPECT_EQ(count("SELECT COUNT(*) FROM [AllTest] WHERE [ImgID]>0"), 4);
  // Groups of 3 to 5 items.
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT [A3TestID] FROM [A3TestItem] GROUP BY [A3TestID] "
                  "HAVING COUNT(*)<3 OR COUNT(*)>5)"),
            0);
  // As for the A3 groups above, the inner query lists the groups with fewer than 3 or more than 5
  // items, so a count of 0 means every group has 3 to 5.
  EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT [BTESTID] FROM [BTESTItem] GROUP BY [BTESTID] "
                  "HAVING COUNT(*)<3 OR COUNT(*)>5)"),
            0);

  auto ds = bank.GetDataSet(
      "SELECT B.[Type], COUNT(*) AS N FROM [AllTest] A INNER JOIN [Style] B ON A.[StyleID]=B.[StyleID] "
      "GROUP BY B.[Type]");
  std::map<std::string, long long> perType;
  for (ds->First(); !ds->Eof(); ds->Next())
    perType[ds->FieldByName("Type").AsString()] = ds->FieldByName("N").AsInteger();
  // operator[] yields 0 for a type with no questions, so a missing type fails the check instead of
  // being skipped.
  for (const char* type : {"ATEST", "A3TEST", "BTEST", "XTEST", "JDTEST", "TKTEST", "PDTEST"})
    EXPECT_GE(perType[type], 20) << type;
}
