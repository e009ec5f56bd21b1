// Tests of the history store: the list texts, the search condition, and the
// rows as stored and read back.
#include <gtest/gtest.h>

#include <vector>

#include "answer/clsTestHistory.h"
#include "shell/prg.h"
#include "support/TempBank.h"

namespace {

// Builds a chapter-test record with a fixed right count, chapter and kind, so each test sets only
// the caption, times and scores it checks; the reply date is taken from the end time.
TTestHistoryRec SavedTest(const std::string& Caption, TDateTime Start, TDateTime End, int TestNum = 10,
                          double Score = 20, double UserScore = 10) {
  TTestHistoryRec rec;
  rec.Caption = Caption;
  rec.TestNum = TestNum;
  rec.RightTestNum = 4;
  rec.ReplyStartTime = Start;
  rec.ReplyEndTime = End;
  rec.OldHistoryID = NoHistoryID;
  rec.CptID = 3;
  rec.TestKind = tkChapter;
  rec.Score = Score;
  rec.UserScore = UserScore;
  rec.ReplyDate = End;
  return rec;
}

}  // namespace

TEST(TestHistoryTexts, ListRowsOfStoredValues) {
  const TDateTime start = EncodeDateTime(2024, 3, 5, 10, 0, 0);
  struct Case {
    const char* What;
    int TestNum;
    TDateTime End;
    double Score, UserScore;
    std::string TestNumText, Speed, RightRate, UseTime, ScoreText, EndTime;
  };
  // Each case's texts follow from its numbers. Speed is whole seconds per question, rounded and
  // right-aligned to four characters: 126 s over 10 questions is 12.6, shown as "  13", and 3720 s
  // over 4 is 930. Rate is user score over full score: 10 of 20 is 50.00%, 2 of 3 is 66.67%. Use
  // time folds hours into minutes but drops whole days, while speed keeps them (86584 s for one
  // question).
  const Case cases[] = {
      {"10 questions in 2 min 6 s, 10 of 20 points", 10, start + EncodeTime(0, 2, 6), 20, 10, "10题", "  13秒/题",
       "50.00%", "2分6秒", "10.00/20.00", "10:02"},
      {"hours count as minutes", 4, start + EncodeTime(1, 2, 0), 4, 4, "4题", " 930秒/题", "100.00%", "62分0秒",
       "4.00/4.00", "11:02"},
      {"whole days are dropped", 1, start + 1 + EncodeTime(0, 3, 4), 2, 0, "1题", "86584秒/题", "0.00%", "3分4秒",
       "0.00/2.00", "10:03"},
      {"a half second per question rounds up", 2, start + EncodeTime(0, 0, 25), 3, 2, "2题", "  13秒/题", "66.67%",
       "0分25秒", "2.00/3.00", "10:00"},
      {"a rate below ten keeps four characters", 3, start + EncodeTime(0, 0, 3), 40, 2, "3题", "   1秒/题", "5.00%",
       "0分3秒", "2.00/40.00", "10:00"},
      {"no questions and no points give zeros", 0, start + EncodeTime(0, 0, 9), 0, 0, "0题", "   0秒/题", "0.00%",
       "0分9秒", "0.00/0.00", "10:00"},
      {"half points keep their decimals; the minute is not rounded up", 5, start + EncodeTime(13, 59, 59), 7.5, 4.5,
       "5题", "10080秒/题", "60.00%", "839分59秒", "4.50/7.50", "23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TTestHistory_ShowRec row =
        FormatHistoryShowRec(7, "第一章", c.TestNum, start, c.End, c.Score, c.UserScore, c.End);
    EXPECT_EQ(row.HistoryID, 7);
    EXPECT_EQ(row.Caption, "第一章");
    EXPECT_EQ(row.TestNum, c.TestNumText);
    EXPECT_EQ(row.Speed, c.Speed);
    EXPECT_EQ(row.RightRate, c.RightRate);
    EXPECT_EQ(row.UseTime, c.UseTime);
    EXPECT_EQ(row.ScoreText, c.ScoreText);
    EXPECT_EQ(row.EndTime, c.EndTime);
  }
  // The reply date shows as year, month and day, with month and day zero-padded.
  EXPECT_EQ(FormatHistoryShowRec(1, "", 1, start, start, 1, 1, start).ReplyDate, "2024年03月05日");
}

TEST(TestHistoryTexts, SearchConditions) {
  THistory_FindOptionRec o;
  o.KeyWord = "O'Neil";
  o.FirstDay = EncodeDate(2024, 3, 1);
  o.LastDay = EncodeDateTime(2024, 3, 9, 17, 30, 0);
  o.Options = hfoCaption;
  // The keyword's apostrophe is doubled inside the quoted literal, and the pattern declares a
  // backslash escape so wildcard characters in a keyword can be matched as plain text.
  EXPECT_EQ(BuildFindHistoryCondition(o), " [Caption] LIKE '%O''Neil%' ESCAPE '\\'");
  o.Options = hfoDate;
  // Only the dates of the two limits are compared; the 17:30 of the last day is dropped.
  EXPECT_EQ(BuildFindHistoryCondition(o),
            " DATE([ReplyDate])>=DATE('2024-03-01') AND DATE([ReplyDate])<=DATE('2024-03-09')");
  o.Options = hfoCaption | hfoDate;
  o.LastDay = EncodeDateTime(2024, 3, 1, 23, 0, 0);  // same day, other hour
  // Limits on the same day collapse into one equality, and the parts are joined by " AND " ahead
  // of the date part's own leading space.
  EXPECT_EQ(BuildFindHistoryCondition(o),
            " [Caption] LIKE '%O''Neil%' ESCAPE '\\' AND  DATE([ReplyDate])=DATE('2024-03-01')");
  o.Options = 0;
  // No option chosen gives an empty condition rather than a clause.
  EXPECT_EQ(BuildFindHistoryCondition(o), "");
}

// "%" and "_" of a keyword are plain characters, not wildcards.
TEST(TestHistoryStore, CaptionKeywordsMatchLiterally) {
  TTempBank bank;
  const TDateTime d = EncodeDateTime(2024, 3, 5, 9, 0, 0);
  TTestHistory h;
  // Rows get IDs 1 to 5 in this order, which the expected ID lists rely on.
  for (const char* Caption : {"得分50%以上", "5000题", "A_B卷", "AxB卷", "C:\\目录"})
    h.AddHistory(SavedTest(Caption, d, d + EncodeTime(0, 1, 0)));
  struct Case {
    const char* KeyWord;
    std::vector<int> IDs;  // newest first
  } Cases[] = {
      {"50%", {1}}, {"%%", {}}, {"5%", {}}, {"_B", {3}}, {"a_b", {3}}, {"A%B", {}}, {"\\目", {5}}, {"卷", {4, 3}},
  };
  for (const Case& c : Cases) {
    THistory_FindOptionRec o;
    o.KeyWord = c.KeyWord;
    o.Options = hfoCaption;
    TTestHistory_ShowArr found;
    h.ListFoundHistory(o, found);
    std::vector<int> IDs;
    for (const auto& r : found) IDs.push_back(r.HistoryID);
    EXPECT_EQ(IDs, c.IDs) << c.KeyWord;
  }
}

TEST(TestHistoryStore, AddReadAndList) {
  TTempBank bank;
  const TDateTime d1 = EncodeDateTime(2024, 3, 5, 9, 0, 0);
  const TDateTime d2 = EncodeDateTime(2024, 3, 6, 20, 0, 0);
  TTestHistory h;
  EXPECT_EQ(h.GetMaxID(), 0);
  TTestHistoryRec first = SavedTest("  l'examen 第一章 ", d1, d1 + EncodeTime(0, 2, 6));
  first.HistoryID = 99;  // not used for the key
  // On an empty table the first row gets key 1, which is returned, and the record's own HistoryID
  // is left as given.
  EXPECT_EQ(h.AddHistory(first), 1);
  EXPECT_EQ(first.HistoryID, 99);
  EXPECT_EQ(h.AddHistory(SavedTest("模拟考试", d2, d2 + EncodeTime(0, 1, 0), 5, 6, 4.5)), 2);
  EXPECT_EQ(h.GetMaxID(), 2);

  auto row = bank.Query("SELECT * FROM [History] WHERE [HistoryID]=1");
  // The caption is stored with its outer spaces and apostrophe as given; start and end times keep
  // seconds, while the reply date is stored as a day alone.
  EXPECT_EQ(row->FieldByName("Caption").AsString(), "  l'examen 第一章 ");
  EXPECT_EQ(row->FieldByName("ReplyStartTime").AsString(), "2024-03-05 09:00:00");
  EXPECT_EQ(row->FieldByName("ReplyEndTime").AsString(), "2024-03-05 09:02:06");
  EXPECT_EQ(row->FieldByName("ReplyDate").AsString(), "2024-03-05");
  EXPECT_EQ(row->FieldByName("OldHistoryID").AsInteger(), -1);
  EXPECT_EQ(row->FieldByName("TestKind").AsInteger(), 1);
  EXPECT_EQ(bank.Value("SELECT [UserScore] FROM [History] WHERE [HistoryID]=2"), "4.5");

  TTestHistoryRec read;
  read.Caption = "untouched";
  // Reading an ID with no row leaves the whole record as it was.
  h.ReadHistory(5, read);
  EXPECT_EQ(read.Caption, "untouched");
  h.ReadHistory(1, read);
  EXPECT_EQ(read.HistoryID, 1);
  // Reading back trims the caption's outer spaces, while the list below still shows them.
  EXPECT_EQ(read.Caption, "l'examen 第一章");
  EXPECT_EQ(read.CptID, 3);
  EXPECT_EQ(read.TestKind, tkChapter);

  TTestHistory_ShowArr all;
  h.ListAllHistory(all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].HistoryID, 2);  // newest first
  // 4.5 of 6 points gives 75.00%.
  EXPECT_EQ(all[0].RightRate, "75.00%");
  EXPECT_EQ(all[1].Caption, "  l'examen 第一章 ");
  EXPECT_EQ(all[1].TestNum, "10题");
  EXPECT_EQ(all[1].Speed, "  13秒/题");
  EXPECT_EQ(all[1].UseTime, "2分6秒");
  EXPECT_EQ(all[1].RightRate, "50.00%");
  EXPECT_EQ(all[1].ReplyDate, "2024年03月05日");

  TTestHistory_ShowArr day;
  // Only the day counts: a 01:00 query time still finds the test that ended at 20:01 that day.
  h.ListHistoryOfDay(EncodeDateTime(2024, 3, 6, 1, 0, 0), day);
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(day[0].HistoryID, 2);

  TTestHistory_ShowArr kept{TTestHistory_ShowRec{}};
  h.ListHistoryOfDay(EncodeDate(2024, 1, 1), kept);  // no row: the list stays
  EXPECT_EQ(kept.size(), 1u);

  THistory_FindOptionRec o;
  o.KeyWord = "l'ex";
  o.Options = hfoCaption;
  TTestHistory_ShowArr found;
  // The apostrophe in the keyword must survive quoting to find the first caption.
  h.ListFoundHistory(o, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].HistoryID, 1);

  o.Options = hfoDate;
  o.FirstDay = EncodeDate(2024, 3, 1);
  o.LastDay = EncodeDate(2024, 3, 31);
  found.clear();
  h.ListFoundHistory(o, found);
  EXPECT_EQ(found.size(), 2u);
}

TEST(TestHistoryStore, TheYearsOfSavedTestsNewestFirstEachOnce) {
  TTempBank bank;
  TTestHistory h;
  EXPECT_TRUE(h.ListYears().empty());
  for (int year : {2009, 2024, 2009, 2011}) {
    const TDateTime d = EncodeDateTime(year, 3, 5, 9, 0, 0);
    h.AddHistory(SavedTest("章节", d, d + EncodeTime(0, 1, 0)));
  }
  // 2009 was saved twice but appears once, after the later years.
  EXPECT_EQ(h.ListYears(), (std::vector<int>{2024, 2011, 2009}));
}
