// Tests of the reply log and of saving a marked test: the rows stored, the
// marks written, and a save that fails halfway leaving nothing behind.
#include <gtest/gtest.h>

#include <cstdio>

#include "answer/clsDealTest.h"
#include "answer/clsTestHistory.h"
#include "answer/clsTestReplyLog.h"
#include "shell/prg.h"
#include "storage/clsLanDb_SQLite.h"
#include "support/TempBank.h"

namespace {

// Two subjects, one chapter, and questions 1..5: 1 and 2 single answer
// (style 6, 1 point; 2 is of subject 2), 3 and 5 fill-in (style 5, 1.5
// points), 4 a case group of three items (style 7, 1 point each).
void SeedBank(const TTempBank& bank) {
  bank.AddStyle(5, "填空题", "TKTEST", 1.5, 2);
  bank.AddStyle(6, "单选题", "ATEST", 1, 1);
  bank.AddStyle(7, "A3型题", "A3TEST", 1, 3);
  // Every question belongs to source 1 and chapter 3, and only question 2 is in subject 2, which
  // the per-subject series relies on; the first subject's name carries outer spaces that reading
  // must trim.
  bank.Exec(
      "INSERT INTO [Subject] ([SbjID],[Subject]) VALUES (1,' 基础知识 '),(2,'专业实务');"
      "INSERT INTO [Source] ([SrcID],[Source]) VALUES (1,'历年真题');"
      "INSERT INTO [Chapter] ([CptID],[SrcID],[SbjID],[Chapter]) VALUES (3,1,1,'第一章');"
      "INSERT INTO [AllTest] ([AllTestID],[StyleID],[TableID],[SrcID],[SbjID],[CptID]) VALUES "
      "(1,6,1,1,1,3),(2,6,2,1,2,3),(3,5,1,1,1,3),(4,7,1,1,1,3),(5,5,2,1,1,3);");
}

// A submitted page: 1 right, 2 unanswered, 3 an empty text box, the group 4
// with two of three items right, 5 a text with a quote, "%" and Chinese.
const char* const Body =
    "ID_1_NoChildTable_0_6_Reply=B&ID_1_NoChildTable_0_6_Answer=B"
    "&ID_2_NoChildTable_0_6_Answer=C"
    "&ID_3_NoChildTable_0_5_Reply=&ID_3_NoChildTable_0_5_Answer=%E5%BF%83%E8%84%8F"
    "&ID_4_A3TESTITEM_41_7_Reply=A&ID_4_A3TESTITEM_41_7_Answer=A"
    "&ID_4_A3TESTITEM_42_7_Reply=D&ID_4_A3TESTITEM_42_7_Answer=B"
    "&ID_4_A3TESTITEM_43_7_Reply=C&ID_4_A3TESTITEM_43_7_Answer=C"
    "&ID_5_NoChildTable_0_5_Reply=it%27s+100%25+%E5%AF%B9"
    "&ID_5_NoChildTable_0_5_Answer=it%27s+100%25+%E5%AF%B9";

TTestHistoryRec ChapterTest() {
  TTestHistoryRec rec;
  rec.Caption = "第一章";
  rec.TestNum = 7;
  rec.RightTestNum = 4;
  rec.ReplyStartTime = EncodeDateTime(2024, 5, 1, 8, 0, 0);
  rec.ReplyEndTime = EncodeDateTime(2024, 5, 1, 8, 3, 30);
  rec.ReplyDate = rec.ReplyEndTime;
  rec.OldHistoryID = NoHistoryID;
  rec.CptID = 3;
  rec.TestKind = tkChapter;
  rec.Score = 8;
  rec.UserScore = 4.5;
  return rec;
}

// Every row of the learner's tables, as text: equal snapshots mean an
// unchanged database.
std::string LearnerData(const TTempBank& bank) {
  std::string all;
  // Only the columns a save writes are taken from AllTest and Chapter, so the snapshot changes
  // whenever any step of a save lands.
  for (const char* sql : {"SELECT * FROM [History] ORDER BY 1", "SELECT * FROM [ReplyLog] ORDER BY 1",
                          "SELECT [AllTestID],[TestedNum],[IsRight] FROM [AllTest] ORDER BY 1",
                          "SELECT [CptID],[TestedNum] FROM [Chapter] ORDER BY 1", "SELECT * FROM [UserSetting]"}) {
    auto ds = bank.Query(sql);
    all += std::string(sql) + "\n";
    for (ds->First(); !ds->Eof(); ds->Next()) {
      for (int i = 0; i < ds->FieldCount(); ++i) all += ds->Fields(i).AsString() + "|";
      all += "\n";
    }
  }
  return all;
}

}  // namespace

TEST(TestReplyLogStore, RowsInArrayOrderWithTextsAsPosted) {
  TTempBank bank;
  SeedBank(bank);
  TTestUserReplyArr replies(3);
  // Entries are out of AllTestID order, to show rows are stored in array order; the third has
  // quotes, a percent sign and Chinese in its answer and a reply of a single NUL byte.
  replies[0] = {4, "A3TESTITEM", 42, "B", "D", 7, 1, 0, false, "D"};
  replies[1] = {1, "NoChildTable", 0, "B", "B", 6, 1, 1, true, "B"};
  replies[2] = {5, "it's", 0, "a'b\"c%d 中文", std::string(1, '\0'), 5, 1.5, 0, false, ""};

  TTestReplyLog log;
  EXPECT_EQ(log.GetMaxID(), 0);
  // Keys start at 1 on an empty table and rise by one per entry, so three entries bring the
  // maximum to 3.
  log.AddReplyLogs(replies, 1);
  EXPECT_EQ(log.GetMaxID(), 3);

  auto ds = bank.Query("SELECT * FROM [ReplyLog] ORDER BY [ReplyLogID]");
  ASSERT_EQ(ds->RecordCount(), 3);
  ds->First();
  EXPECT_EQ(ds->FieldByName("AllTestID").AsInteger(), 4);
  EXPECT_EQ(ds->FieldByName("ChildTableName").AsString(), "A3TESTITEM");
  EXPECT_EQ(ds->FieldByName("ChildTableID").AsInteger(), 42);
  EXPECT_FALSE(ds->FieldByName("IsRight").AsBoolean());
  ds->Next();
  EXPECT_EQ(ds->FieldByName("AllTestID").AsInteger(), 1);
  EXPECT_TRUE(ds->FieldByName("IsRight").AsBoolean());
  EXPECT_EQ(ds->FieldByName("Score").AsString(), "1");
  ds->Next();
  EXPECT_EQ(ds->FieldByName("ChildTableName").AsString(), "it's");
  EXPECT_EQ(ds->FieldByName("Answer").AsString(), "a'b\"c%d 中文");
  // The NUL-only reply is stored as an empty string, not a one-byte value.
  EXPECT_EQ(bank.Value("SELECT length([Reply]) FROM [ReplyLog] WHERE [ReplyLogID]=3"), "0");
  // Scores read back as numbers: 1 as "1" and 1.5 as "1.5".
  EXPECT_EQ(ds->FieldByName("Score").AsString(), "1.5");
}

TEST(TestReplyLogStore, AFailingRowKeepsNoneOfTheTest) {
  TTempBank bank;
  SeedBank(bank);
  // Only the second insert aborts; a count of zero afterwards shows the first row was undone too,
  // so the entries are written as one unit and the SQLite error reaches the caller.
  bank.Exec(
      "CREATE TRIGGER [Fail] BEFORE INSERT ON [ReplyLog] WHEN NEW.[ReplyLogID]=2 "
      "BEGIN SELECT RAISE(ABORT,'disk full'); END;");
  TTestUserReplyArr replies(3, TTestUserReplyRec{1, "NoChildTable", 0, "A", "A", 6, 1, 1, true, "A"});
  TTestReplyLog log;
  EXPECT_THROW(log.AddReplyLogs(replies, 1), ESQLiteException);
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReplyLog]"), "0");
}

TEST(TestReplyLogStore, ReadBackForReShowAndChart) {
  TTempBank bank;
  SeedBank(bank);
  TTestReplyLog empty;
  TTestSubjectArr subjects{{9, "stale"}};
  // On an empty log the list is replaced, not appended to, by the single all-questions entry with
  // SbjID -1.
  empty.GetRepliedSubjects(subjects);
  ASSERT_EQ(subjects.size(), 1u);
  EXPECT_EQ(subjects[0].SbjID, -1);
  EXPECT_EQ(subjects[0].Subject, "全部试题");

  {
    TDealTest deal;
    const TTestUserReplyArr replies = deal.ParseReplies(Body);
    // The first history holds Body's seven entries; the second, a day later, has only question 2,
    // answered right, for 1 of 2 points.
    deal.SaveTest(ChapterTest(), replies);
    TTestHistoryRec second = ChapterTest();
    second.ReplyDate = second.ReplyEndTime = EncodeDateTime(2024, 5, 2, 9, 0, 0);
    second.Score = 2;
    second.UserScore = 1;
    deal.SaveTest(second, deal.ParseReplies("ID_2_NoChildTable_0_6_Reply=C&ID_2_NoChildTable_0_6_Answer=C"));
  }

  TTestReplyLog log;
  EXPECT_EQ(log.GetStylesOfHistory(1), (TStyleIDArr{5, 6, 7}));
  // One ID per log row, so group 4 with three items shows three times; a style with no rows gives
  // an empty string.
  EXPECT_EQ(log.GetTestIDsOfStyle(1, 7), "4,4,4");
  EXPECT_EQ(log.GetTestIDsOfStyle(1, 9), "");

  log.GetRepliedSubjects(subjects);
  ASSERT_EQ(subjects.size(), 3u);
  // The all-questions entry stays first, then each replied subject with its name trimmed.
  EXPECT_EQ(subjects[1].SbjID, 1);
  EXPECT_EQ(subjects[1].Subject, "基础知识");
  EXPECT_EQ(subjects[2].Subject, "专业实务");

  TTestRightRateArr series;
  log.GetRightRateSeries(-1, series);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_DOUBLE_EQ(series[0].Score, 8);
  EXPECT_DOUBLE_EQ(series[0].UserScore, 4.5);
  // Each history is one point, in date order, dated by its reply day without the time.
  EXPECT_DOUBLE_EQ(series[0].ReplyDate, EncodeDate(2024, 5, 1));
  EXPECT_DOUBLE_EQ(series[1].UserScore, 1);

  log.GetRightRateSeries(2, series);  // subject 2: only question 2
  ASSERT_EQ(series.size(), 2u);
  // In the first history question 2 was worth 1 point and left unanswered, so it earns 0; in the
  // second it earns its 1.
  EXPECT_DOUBLE_EQ(series[0].Score, 1);
  EXPECT_DOUBLE_EQ(series[0].UserScore, 0);
  EXPECT_DOUBLE_EQ(series[1].UserScore, 1);
}

TEST(DealTestSave, StoresTheTestAndItsMarks) {
  TTempBank bank;
  SeedBank(bank);
  int historyID = 0;
  {
    TDealTest deal;
    const TTestUserReplyArr replies = deal.ParseReplies(Body);
    // One entry per posted question or group item, so question 2 counts though it has no Reply
    // field.
    ASSERT_EQ(replies.size(), 7u);
    const TTestResultArr results = deal.SummariseByStyle(replies);
    EXPECT_EQ(results.back().TestCount, 7);
    EXPECT_EQ(results.back().TestCount_Right, 4);
    EXPECT_DOUBLE_EQ(results.back().AllScore, 8);
    EXPECT_DOUBLE_EQ(results.back().UserScore, 4.5);
    historyID = deal.SaveTest(ChapterTest(), replies);
  }
  EXPECT_EQ(historyID, 1);
  // Score 8 reads back as "8.0", so it is stored as a real; the reply date keeps only the day.
  EXPECT_EQ(bank.Value("SELECT [Caption]||'/'||[TestNum]||'/'||[RightTestNum]||'/'||[Score]||'/'||"
                       "[UserScore]||'/'||[Cptid]||'/'||[ReplyDate] FROM [History]"),
            "第一章/7/4/8.0/4.5/3/2024-05-01");

  // One log row per entry, numbered in key order.
  auto ds = bank.Query(
      "SELECT [ReplyLogID],[AllTestID],[ChildTableID],[Reply],[IsRight],[UserScore] FROM [ReplyLog] "
      "ORDER BY [ReplyLogID]");
  // Question 2, with no Reply field, and question 3, with an empty one, both log an empty reply
  // marked wrong; question 5's reply has its percent escapes decoded but keeps "+" as posted.
  const char* const expected[] = {
      "1|1|0|B|TRUE|1|",
      "2|2|0||FALSE|0|",
      "3|3|0||FALSE|0|",
      "4|4|41|A|TRUE|1|",
      "5|4|42|D|FALSE|0|",
      "6|4|43|C|TRUE|1|",
      "7|5|0|it's+100%+对|TRUE|1.5|",
  };
  ASSERT_EQ(ds->RecordCount(), 7);
  int i = 0;
  for (ds->First(); !ds->Eof(); ds->Next(), ++i) {
    std::string row;
    for (int f = 0; f < ds->FieldCount(); ++f) row += ds->Fields(f).AsString() + "|";
    EXPECT_EQ(row, expected[i]);
  }
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReplyLog] WHERE instr([Reply], char(0))>0"), "0");

  // Tested: answered questions only, a group once. Right: more than 49 %.
  EXPECT_EQ(bank.Value("SELECT group_concat([AllTestID]||':'||[TestedNum]||[IsRight], ' ') FROM "
                       "(SELECT * FROM [AllTest] ORDER BY [AllTestID])"),
            "1:1TRUE 2:0FALSE 3:0FALSE 4:1TRUE 5:1TRUE");
  // Group 4 had two of three items right, about 67%, hence TRUE above; the chapter count rises
  // once per saved chapter test, and the chapter becomes the last chapter setting.
  EXPECT_EQ(bank.Value("SELECT [TestedNum] FROM [Chapter] WHERE [CptID]=3"), "1");
  EXPECT_EQ(bank.Value("SELECT [LastCptID] FROM [UserSetting]"), "3");

  // A test of another kind leaves the chapter alone.
  TTestHistoryRec exam = ChapterTest();
  exam.TestKind = tkSimulateExam;
  exam.CptID = NoChapterID;
  exam.Caption = "模拟考试";
  {
    TDealTest deal;
    EXPECT_EQ(deal.SaveTest(exam, deal.ParseReplies(Body)), 2);
  }
  EXPECT_EQ(bank.Value("SELECT [TestedNum] FROM [Chapter] WHERE [CptID]=3"), "1");
  EXPECT_EQ(bank.Value("SELECT [LastCptID] FROM [UserSetting]"), "3");
  // Question marks are still updated for an exam, so question 4 has now been tested twice.
  EXPECT_EQ(bank.Value("SELECT [TestedNum] FROM [AllTest] WHERE [AllTestID]=4"), "2");
  // Log keys continue after the first save's seven rows.
  EXPECT_EQ(bank.Value("SELECT MIN([ReplyLogID]) FROM [ReplyLog] WHERE [HistoryID]=2"), "8");
}

TEST(DealTestSave, AStatementFailingAnywhereLeavesTheDatabaseAsBefore) {
  // Each trigger aborts one step of a save: the history row, the fifth log row, the tested counts,
  // one right mark, the chapter count or the last-chapter setting.
  const char* const triggers[] = {
      "BEFORE INSERT ON [History]",
      "BEFORE INSERT ON [ReplyLog] WHEN NEW.[ReplyLogID]=5",
      "BEFORE UPDATE OF [TestedNum] ON [AllTest]",
      "BEFORE UPDATE OF [IsRight] ON [AllTest] WHEN NEW.[AllTestID]=4",
      "BEFORE UPDATE ON [Chapter]",
      "BEFORE UPDATE ON [UserSetting]",
  };
  for (const char* when : triggers) {
    SCOPED_TRACE(when);
    // A fresh bank per case, so one injected failure cannot affect the next.
    TTempBank bank;
    SeedBank(bank);
    {
      TDealTest deal;  // an earlier test, so that "before" is not empty
      deal.SaveTest(ChapterTest(), deal.ParseReplies("ID_1_NoChildTable_0_6_Reply=A&ID_1_NoChildTable_0_6_Answer=B"));
    }
    const std::string before = LearnerData(bank);
    bank.Exec(std::string("CREATE TRIGGER [Fail] ") + when + " BEGIN SELECT RAISE(ABORT,'injected failure'); END;");

    TDealTest deal;
    const TTestUserReplyArr replies = deal.ParseReplies(Body);
    EXPECT_THROW(deal.SaveTest(ChapterTest(), replies), ESQLiteException);
    EXPECT_EQ(LearnerData(bank), before);

    // The connection is usable again once the fault is gone.
    bank.Exec("DROP TRIGGER [Fail];");
    // The retry gets history key 2, so the failed attempt left no key in use, and all seven log
    // rows land.
    EXPECT_EQ(deal.SaveTest(ChapterTest(), replies), 2);
    EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReplyLog] WHERE [HistoryID]=2"), "7");
  }
}

TEST(DealTestResultPage, RowsGoIntoTheInstalledTemplate) {
  TTempBank bank;
  SeedBank(bank);
  TDealTest deal;
  const std::string page = deal.BuildResultHTML(deal.SummariseByStyle(deal.ParseReplies(Body)));
  // Both placeholders of the installed template are replaced, and the stylesheet link points under
  // /menu.
  EXPECT_EQ(page.find("[AllRows]"), std::string::npos);
  EXPECT_EQ(page.find("[LocalPath]"), std::string::npos);
  EXPECT_NE(page.find("href=\"/menu/css/main.css\""), std::string::npos);
  // Styles 5, 6, 7 in that order, then the total.
  const size_t s5 = page.find(">填空题<"), s6 = page.find(">单选题<"), s7 = page.find(">A3型题<"),
               total = page.find(">合计<");
  ASSERT_NE(total, std::string::npos);
  EXPECT_LT(s5, s6);
  EXPECT_LT(s6, s7);
  EXPECT_LT(s7, total);
  // The total row: 7 entries, 4 right, 8.00 points, 4.50 earned, and 4.5 over 8 gives 56.25%.
  EXPECT_NE(page.find("<td align=\"center\">合计</td><td align=\"center\">7</td><td align=\"center\">4</td>"
                      "<td align=\"center\">8.00</td><td align=\"center\">4.50</td><td align=\"center\">56.25%</td>"),
            std::string::npos);

  std::remove((bank.MenuPath() + "Model/TestResult.html").c_str());
  // With the template file removed, building the page throws an I/O error even for an empty result
  // list.
  EXPECT_THROW(deal.BuildResultHTML({}), EInOutError);
}

TEST(DealTestSave, AQuestionWorthNoPointsKeepsItsMark) {
  TTempBank bank;
  SeedBank(bank);
  // Question 1 is made worth nothing and is already marked right.
  bank.Exec(
      "UPDATE [Style] SET [Score]=0 WHERE [StyleID]=6;"
      "UPDATE [AllTest] SET [IsRight]='TRUE' WHERE [AllTestID]=1;");
  TDealTest deal;
  const TTestUserReplyArr replies = deal.ParseReplies("ID_1_NoChildTable_0_6_Reply=A&ID_1_NoChildTable_0_6_Answer=B");
  // The rate of nothing is shown as 0.
  EXPECT_NE(deal.BuildResultHTML(deal.SummariseByStyle(replies)).find(">0.00%<"), std::string::npos);
  deal.SaveTest(ChapterTest(), replies);
  // A wrong reply to it leaves the mark TRUE, while its tested count still rises to 1.
  EXPECT_EQ(bank.Value("SELECT [IsRight]||[TestedNum] FROM [AllTest] WHERE [AllTestID]=1"), "TRUE1");
}
