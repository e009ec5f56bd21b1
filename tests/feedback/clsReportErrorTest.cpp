// Tests of the error report store: keys, texts as parameters, and which rows
// each update touches.
#include <gtest/gtest.h>

#include "feedback/clsReportError.h"
#include "shell/prg.h"
#include "support/TempBank.h"

namespace {

// Answer ends in "\r\n" so reads can show the trimming, and IsExport is true so tests can show
// that storage writes FALSE.
TReportErrorRec Report(int AllTestID, const std::string& RightAnswer, const std::string& OtherError = "",
                       bool IsReport = false) {
  TReportErrorRec rec;
  rec.AllTestID = AllTestID;
  rec.Answer = "B\r\n";
  rec.RightAnswer = RightAnswer;
  rec.OtherError = OtherError;
  rec.IsReport = IsReport;
  rec.IsExport = true;  // never stored as such
  return rec;
}

}  // namespace

// Keys come from the current largest key, not a counter, so after deleting key 2 the next insert
// gets 2 again.
TEST(ReportError, NewKeysAreTheLargestPlusOne) {
  TTempBank bank;
  TReportError store;
  EXPECT_EQ(store.GetMaxID(), 0);
  EXPECT_EQ(store.InsertReport(Report(10, "A")), 1);
  EXPECT_EQ(store.InsertReport(Report(11, "C")), 2);
  store.DeleteByID(2);
  EXPECT_EQ(store.InsertReport(Report(12, "D")), 2);
  EXPECT_EQ(store.GetMaxID(), 2);
}

TEST(ReportError, TextsAreStoredAsGivenAndReadBackTrimmed) {
  TTempBank bank;
  TReportError store;
  // Holds a quote and a statement fragment; reading it back unchanged shows the texts are bound as
  // parameters.
  const std::string hostile = "x', [IsReport]='TRUE' WHERE 1=1; --";
  store.InsertReport(Report(7, "  应为C：O'Neil 的说法\r\n", hostile));

  TReportErrorRec rec;
  store.GetReportByAllTestID(7, rec);
  EXPECT_EQ(rec.ReportErrorID, 1);
  EXPECT_EQ(rec.AllTestID, 7);
  EXPECT_EQ(rec.Answer, "B");
  EXPECT_EQ(rec.RightAnswer, "应为C：O'Neil 的说法");
  EXPECT_EQ(rec.OtherError, hostile);
  EXPECT_FALSE(rec.IsReport);
  EXPECT_FALSE(rec.IsExport);
  EXPECT_EQ(bank.Value("SELECT [IsExport] FROM [ReportError]"), "FALSE");

  // For a question with no row, the ID becomes -1 and the other fields keep their earlier values,
  // as "kept" shows.
  TReportErrorRec none;
  none.RightAnswer = "kept";
  store.GetReportByAllTestID(8, none);
  EXPECT_EQ(none.ReportErrorID, -1);
  EXPECT_EQ(none.RightAnswer, "kept");
}

TEST(ReportError, UpdatesTouchOnlyTheirRow) {
  TTempBank bank;
  TReportError store;
  // Rows get keys 1 and 2, both marked as sent.
  store.InsertReport(Report(10, "A", "", true));
  store.InsertReport(Report(11, "C", "", true));

  // From a test page: by question, the sent state as given.
  store.UpdateReportByAllTestID(Report(11, "D", "题干有误", true), 11);
  // From the list window: by key, the question may change too.
  store.UpdateReportByID(Report(12, "E"), 1);

  // Row 1 now has question 12 and is unsent, taken from the record. Row 2 was found by question
  // 11. The list comes back ordered by key.
  TReportErrorArr all;
  store.GetAllReports(all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].ReportErrorID, 1);
  EXPECT_EQ(all[0].AllTestID, 12);
  EXPECT_EQ(all[0].RightAnswer, "E");
  EXPECT_FALSE(all[0].IsReport);
  EXPECT_EQ(all[1].AllTestID, 11);
  EXPECT_EQ(all[1].RightAnswer, "D");
  EXPECT_EQ(all[1].OtherError, "题干有误");
  EXPECT_TRUE(all[1].IsReport);
  // Neither update wrote IsExport as TRUE, although each record carried true.
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReportError] WHERE [IsExport]='TRUE'"), "0");
}

TEST(ReportError, StatementsOfTheTemplates) {
  TReportErrorRec rec = Report(5, "A", "", true);
  rec.ReportErrorID = 3;
  // Numbers and the flags are written into the statement, while the three texts stay as ?
  // placeholders.
  EXPECT_EQ(FillReportErrorSQL(ReportErrorInsertTemplate, rec),
            "INSERT INTO [ReportError] ([ReportErrorID],[AllTestID],[Answer],[RightAnswer],[OtherError],"
            "[IsReport],[IsExport]) VALUES (3,5,?,?,?,'TRUE','FALSE')");
  EXPECT_EQ(FillReportErrorSQL(ReportErrorUpdateByAllTestIDTemplate, rec),
            "UPDATE [ReportError] SET [Answer]=?,[RightAnswer]=?,[OtherError]=?,[IsReport]='TRUE',"
            "[IsExport]='FALSE' WHERE [AllTestID]=5");
}
