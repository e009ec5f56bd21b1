// Tests of the notebook of mistakes: the review schedule, the states a run of
// tests leaves, mastery, the judging of a group as one entry, and the
// notebook as saved tests build it in a bank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/clsDealTest.h"
#include "answer/clsWrongBook.h"
#include "shell/prg.h"
#include "storage/clsLearnerDataVersion.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"

namespace {

// Day0 is a whole day, so each expected due date below is Day0 plus a whole number of days, while
// Replay puts every answer at noon.
const TDateTime Day0 = EncodeDate(2026, 1, 10);

// "W3" or "R3": a wrong or right answer in a test on day Day0+3; tests are
// numbered in the order given unless the step says "=" (the same test again).
TWrongBookState Replay(const std::vector<std::string>& Steps) {
  TWrongBookState s;
  // Every step answers the same question, so one state follows a single AllTestID through the
  // whole run.
  s.AllTestID = 1;
  // history numbers the tests: each step other than "=" starts a new one, so in {"W0", "R1"} the
  // answers belong to tests 1 and 2, and "=" keeps the current number.
  int history = 0;
  for (const std::string& step : Steps) {
    if (step != "=") ++history;
    // An "=" step takes its letter and day from the first step, so {"W0", "="} replays the wrong
    // answer of test 1 under the same history number.
    const std::string& text = step == "=" ? Steps.front() : step;
    // The day is the digits after the letter: "R3" gives Day0 + 3.5. W0 is expected due at Day0 +
    // 1, not Day0 + 1.5, so the due date is counted from the start of the answer's day.
    const TDateTime when = Day0 + std::stoi(text.substr(1)) + 0.5;  // noon
    s = ApplyOutcome(s, {history, when, text[0] == 'R'});
  }
  return s;
}

}  // namespace

TEST(WrongBookRules, ReviewIntervalsDoubleFromBoxToBox) {
  // Boxes 0 and 1 both wait one day, each later box doubles the wait, and box 6 stays at 16 days
  // like box 5.
  const struct { int Box, Days; } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {4, 8}, {5, 16}, {6, 16}};
  for (const auto& c : cases) EXPECT_EQ(ReviewIntervalDays(c.Box), c.Days) << "box " << c.Box;
}

TEST(WrongBookRules, EachTestMovesTheEntryAlongTheSchedule) {
  const struct {
    const char* What;
    std::vector<std::string> Steps;
    int WrongNum, Streak, Box, DueDay;
    TWrongBookStatus Status;  // with the default mastery count 2
  } cases[] = {
      {"right before any mistake: not listed", {"R0"}, 0, 0, 1, 0, wbNotListed},
      {"a mistake: box 1, due the next day", {"W0"}, 1, 0, 1, 1, wbOpen},
      {"the same test counted twice counts once", {"W0", "="}, 1, 0, 1, 1, wbOpen},
      {"one right answer: box 2, two days on", {"W0", "R1"}, 1, 1, 2, 3, wbOpen},
      {"two right answers in separate tests: mastered", {"W0", "R1", "R3"}, 1, 2, 3, 7, wbMastered},
      {"a new mistake resets the streak and the box", {"W0", "R1", "W2"}, 2, 0, 1, 3, wbOpen},
      {"a mistake after mastery brings it back", {"W0", "R1", "R3", "W9"}, 2, 0, 1, 10, wbOpen},
      {"the fifth box is the last", {"W0", "R1", "R2", "R3", "R4", "R5", "R6"}, 1, 6, 5, 22, wbMastered},
  };
  for (const auto& c : cases) {
    // Trace of the last case: W0 puts the entry in box 1. R1 moves it to box 2, due 1+2=3. R2
    // moves it to box 3, due 2+4=6. R3 moves it to box 4, due 3+8=11. R4 moves it to box 5, due
    // 4+16=20. R5 and R6 stay in box 5, due 21 and then 22.
    const TWrongBookState s = Replay(c.Steps);
    EXPECT_EQ(s.WrongNum, c.WrongNum) << c.What;
    EXPECT_EQ(s.RightStreak, c.Streak) << c.What;
    EXPECT_EQ(s.Box, c.Box) << c.What;
    // An entry that was never wrong is not listed, so its due date is not checked.
    if (c.WrongNum > 0) {
      EXPECT_DOUBLE_EQ(s.DueDate, Day0 + c.DueDay) << c.What;
    }
    EXPECT_EQ(WrongBookStatusOf(s, DefaultMasteryCount), c.Status) << c.What;
  }
}

TEST(WrongBookRules, MasteryRemovalAndDueDay) {
  const struct {
    const char* What;
    int WrongNum, Streak;
    bool Removed;
    int Mastery;
    TWrongBookStatus Status;
  } cases[] = {
      {"never wrong", 0, 0, false, 2, wbNotListed},
      {"one right of two", 1, 1, false, 2, wbOpen},
      {"two of two", 3, 2, false, 2, wbMastered},
      {"a mastery count of three keeps it", 3, 2, false, 3, wbOpen},
      {"a count below one counts as one", 1, 1, false, 0, wbMastered},
      {"removed by hand wins", 1, 0, true, 2, wbRemoved},
      {"removed and mastered shows as removed", 1, 5, true, 2, wbRemoved},
  };
  // Here the status rests on WrongNum, RightStreak and Removed. No mistakes means not listed.
  // Removed wins over mastery. A streak that reaches the mastery count means mastered, with a
  // count below one raised to one, so streak 1 with count 0 is mastered.
  for (const auto& c : cases) {
    TWrongBookState s;
    s.WrongNum = c.WrongNum;
    s.RightStreak = c.Streak;
    s.Removed = c.Removed;
    EXPECT_EQ(WrongBookStatusOf(s, c.Mastery), c.Status) << c.What;
  }

  // W0 leaves the entry due at Day0 + 1. It is not due at Day0 + 0.9, it is due at Day0 + 1.2, and
  // it stays due however late the check comes.
  TWrongBookState s = Replay({"W0"});
  EXPECT_FALSE(IsReviewDue(s, 2, Day0 + 0.9));
  EXPECT_TRUE(IsReviewDue(s, 2, Day0 + 1.2));
  EXPECT_TRUE(IsReviewDue(s, 2, Day0 + 30));
  s.Removed = true;
  EXPECT_FALSE(IsReviewDue(s, 2, Day0 + 30)) << "only open entries are due";
}

TEST(WrongBookRules, RestoringByHand) {
  // W0 and R1 leave streak 1 in box 2. Removing the entry by hand only sets the flag.
  TWrongBookState removed = Replay({"W0", "R1"});
  removed.Removed = true;
  const TWrongBookState back = RestoreByHand(removed, 2, Day0 + 5);
  EXPECT_FALSE(back.Removed);
  EXPECT_EQ(back.RightStreak, 1) << "an entry removed before mastery keeps its progress";
  EXPECT_EQ(back.Box, 2);

  // W0, R1, R3 is mastered with streak 2. Restoring it at Day0 + 5.7 resets the streak to 0 and
  // the box to 1. It then falls due at the start of that same day, Day0 + 5, not one box interval
  // later.
  const TWrongBookState mastered = RestoreByHand(Replay({"W0", "R1", "R3"}), 2, Day0 + 5.7);
  EXPECT_EQ(WrongBookStatusOf(mastered, 2), wbOpen) << "starts again instead of leaving at once";
  EXPECT_EQ(mastered.RightStreak, 0);
  EXPECT_EQ(mastered.Box, 1);
  EXPECT_DOUBLE_EQ(mastered.DueDate, Day0 + 5);
}

TEST(WrongBookRules, RepliesOfOneQuestionInOneTestAreOneOutcome) {
  // (HistoryID, AllTestID, Reply, Score, UserScore); items of a group share
  // the AllTestID.
  const std::string Blank(1, '\0');
  const struct {
    const char* What;
    std::vector<TWrongBookReply> Replies;
    std::vector<std::pair<int, bool>> Want;  // (AllTestID, Right) in order
  } cases[] = {
      {"a right single question", {{1, 0, 5, "B", 1, 1}}, {{5, true}}},
      {"a wrong single question", {{1, 0, 5, "C", 1, 0}}, {{5, false}}},
      {"a blank one is no answer", {{1, 0, 5, Blank, 1, 0}, {1, 0, 6, "", 1, 0}}, {}},
      {"a question worth nothing has no rate", {{1, 0, 5, "C", 0, 0}}, {}},
      {"a group with every item right",
       {{1, 0, 7, "A", 1, 1}, {1, 0, 7, "B", 1, 1}, {1, 0, 7, "C", 1, 1}},
       {{7, true}}},
      {"a group with one item wrong", {{1, 0, 7, "A", 1, 1}, {1, 0, 7, "D", 1, 0}, {1, 0, 7, "C", 1, 1}}, {{7, false}}},
      {"a group with one item left blank", {{1, 0, 7, "A", 1, 1}, {1, 0, 7, Blank, 1, 0}}, {{7, false}}},
      {"a group left blank whole", {{1, 0, 7, Blank, 1, 0}, {1, 0, 7, Blank, 1, 0}}, {}},
      {"two tests, in order",
       {{1, 0, 5, "C", 1, 0}, {2, 0, 5, "B", 1, 1}, {1, 0, 6, "A", 1, 1}},
       {{5, false}, {5, true}, {6, true}}},
  };
  // A blank reply (empty, or the one-character NUL string Blank) and a question with Score 0 give
  // no outcome. A group's items share an AllTestID within one test and give one outcome. That
  // outcome is right only if every item is right. It is wrong if some item is answered and any
  // item is wrong or blank. It is absent if all items are blank. The last case gives two outcomes
  // for AllTestID 5, one per HistoryID.
  for (const auto& c : cases) {
    const auto got = OutcomesOfReplies(c.Replies);
    ASSERT_EQ(got.size(), c.Want.size()) << c.What;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].AllTestID, c.Want[i].first) << c.What;
      EXPECT_EQ(got[i].Outcome.Right, c.Want[i].second) << c.What;
    }
  }
}

namespace {

// Four single-answer questions (AllTestID 1-4) and a case group of two items
// (AllTestID 5, items 1 and 2).
const char* const Chapter =
    "== 1\nQ: 第一题\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 1\nQ: 第二题\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 1\nQ: 第三题\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 1\nQ: 第四题\nA: 甲\nB: 乙\nAnswer: A\n\n"
    "== 2\nCase: 病例一则\n--\nQ: 小题一\nA: 甲\nB: 乙\nAnswer: A\n--\nQ: 小题二\nA: 甲\nB: 乙\nAnswer: B\n";

// Every single question in Chapter has answer A, so a reply of A earns its one point and is marked
// right. Any other reply, blank included, earns 0.
TTestUserReplyRec Single(int AllTestID, const std::string& Reply) {
  return {AllTestID, NoChildTable, 0, "A", Reply, 1, 1, Reply == "A" ? 1.0 : 0.0, Reply == "A", Reply};
}
// Group items all carry AllTestID 5 in the A3 item table. ChildID 1 and 2 name the group's two
// items, whose answers are A and B.
TTestUserReplyRec Item(int ChildID, const std::string& Answer, const std::string& Reply) {
  return {5, TableA3TESTITEM, ChildID, Answer, Reply, 2, 1, Reply == Answer ? 1.0 : 0.0, Reply == Answer, Reply};
}

// Saves one chapter test answered on day Day. Each call adds a new test to the bank, and the
// notebook state is updated from its replies.
void Save(int Day, const TTestUserReplyArr& Replies) {
  TTestHistoryRec rec;
  rec.Caption = "第1章";
  rec.CptID = 1;
  rec.OldHistoryID = -1;
  rec.TestKind = tkChapter;
  rec.ReplyStartTime = rec.ReplyEndTime = Day0 + Day + 0.4;
  rec.ReplyDate = Day0 + Day;
  TDealTest().SaveTest(rec, Replies);
}

// Joins the entries' AllTestIDs with commas in list order. An empty list gives "", so each
// comparison checks order as well as membership.
std::string Listed(const TWrongBookEntryArr& Entries) {
  std::string s;
  for (const auto& e : Entries) s += (s.empty() ? "" : ",") + IntToStr(e.State.AllTestID);
  return s;
}

}  // namespace

TEST(WrongBookStore, SavedTestsFillAndEmptyTheNotebook) {
  TFixtureBank bank({{"chapters/c1.txt", Chapter}});
  const TWrongBookScope all;
  // Half wrong: 1 wrong, 2 right, 3 blank, 4 wrong, the group's second item wrong.
  Save(0, {Single(1, "B"), Single(2, "A"), Single(3, std::string(1, '\0')), Single(4, "B"), Item(1, "A", "A"),
           Item(2, "B", "A")});
  {
    TWrongBook book;
    const TWrongBookEntryArr open = book.ListEntries(all, false, Day0);
    // Question 2 was never wrong and question 3 was blank, so only 1, 4 and the group 5 are
    // listed. The group counts as wrong because its second item is.
    EXPECT_EQ(Listed(open), "1,4,5");
    const TWrongBookEntry& group = open.back();
    EXPECT_EQ(group.Title, "病例一则");
    ASSERT_EQ(group.Items.size(), 2u);
    EXPECT_EQ(group.Items[0].Title, "小题一");
    EXPECT_FALSE(group.Items[0].Wrong);
    EXPECT_TRUE(group.Items[1].Wrong);
    EXPECT_EQ(open[0].Chapter, "第1章");
    EXPECT_EQ(open[0].State.WrongNum, 1);
    // Every entry from day 0 falls due at Day0 + 1, so none is due on Day0 and all three are due
    // the next day.
    EXPECT_EQ(book.CountDue(Day0), 0);
    EXPECT_EQ(book.CountDue(Day0 + 1), 3);
    // This row for AllTestID 99 is due on Day0 + 1 like the others. To leave it out, the counts
    // and lists must match notebook rows against the bank's questions.
    ExecOnFile(bank.DbFileName(),
               "INSERT INTO WrongBook VALUES (99,1,0,1,'2026-01-11','2026-01-10 09:00:00',1,1,'FALSE')");
    EXPECT_EQ(book.CountDue(Day0 + 1), 3) << "a question the bank no longer holds is not counted";
    EXPECT_EQ(Listed(book.ListEntries(all, false, Day0)), "1,4,5");
    EXPECT_EQ(Listed(book.ListEntries({TWrongBookScope::wsDue, 0}, false, Day0 + 1)), "1,4,5");
    // With details, for the printable page: options and answers.
    const TWrongBookEntryArr detailed = book.ListEntries(all, false, Day0, true);
    EXPECT_EQ(detailed[0].Options, (std::vector<std::string>{"A．甲", "B．乙"}));
    EXPECT_EQ(detailed[0].Answer, "A");
    EXPECT_EQ(detailed[2].Items[1].Options, (std::vector<std::string>{"A．甲", "B．乙"}));
    EXPECT_EQ(detailed[2].Items[1].Answer, "B");
    EXPECT_TRUE(open[0].Options.empty()) << "the list reads no more than it shows";
    // And the learner's replies in the latest test counted, for the CSV.
    EXPECT_EQ(detailed[0].Reply, "B");
    EXPECT_EQ(detailed[2].Items[0].Reply, "A");
    EXPECT_EQ(detailed[2].Items[1].Reply, "A");
    EXPECT_EQ(detailed[0].Type, ATEST);
    EXPECT_EQ(detailed[2].Type, A3TEST);
    EXPECT_EQ(detailed[0].MasteryCount, DefaultMasteryCount);
    EXPECT_TRUE(open[0].Reply.empty());
  }
  // Two more tests, each right on 1 and the group: they leave; 4 stays.
  const uint64_t version = LearnerDataVersion();
  // Day 1 answers 1 and the group right and leaves out 4.
  Save(1, {Single(1, "A"), Item(1, "A", "A"), Item(2, "B", "B")});
  {
    // Halfway: one right answer since the mistake, and the latest replies.
    const TWrongBookEntryArr detailed = TWrongBook().ListEntries(all, false, Day0 + 1, true);
    ASSERT_EQ(Listed(detailed), "1,4,5");
    EXPECT_EQ(detailed[0].State.RightStreak, 1);
    EXPECT_EQ(detailed[0].Reply, "A");
    EXPECT_EQ(detailed[1].Reply, "B") << "4 was not in that test: its reply is the one before";
    EXPECT_EQ(detailed[2].Items[1].Reply, "B");
  }
  // Day 3 gives 1 and 5 their second right answer since the mistake, which reaches mastery count
  // 2, while 4 is wrong again.
  Save(3, {Single(1, "A"), Single(4, "B"), Item(1, "A", "A"), Item(2, "B", "B")});
  // version was read before the day-1 save, so the two saves since then raise it by two.
  EXPECT_EQ(LearnerDataVersion(), version + 2) << "each saved test counts as a change";
  {
    TWrongBook book;
    EXPECT_EQ(Listed(book.ListEntries(all, false, Day0 + 3)), "4");
    // With the second argument true, the list holds the entries that have left the open list, here
    // the mastered 1 and 5.
    EXPECT_EQ(Listed(book.ListEntries(all, true, Day0 + 3)), "1,5");
    EXPECT_EQ(book.ReadState(4).WrongNum, 2);
    book.SetMasteryCount(3);
    EXPECT_EQ(Listed(book.ListEntries(all, false, Day0 + 3)), "1,4,5") << "a higher count keeps them";
    book.SetMasteryCount(2);
    book.RemoveEntry(4);
    EXPECT_EQ(Listed(book.ListEntries(all, false, Day0 + 3)), "");
    // Restoring the mastered 5 restarts it as RestoreByHand does, so it is open again, while the
    // removed 4 stays out.
    book.RestoreEntry(5, Day0 + 3);
    EXPECT_EQ(Listed(book.ListEntries(all, false, Day0 + 3)), "5");
    // Scoped to history 1 and to closed entries, the list shows the mastered 1 and the removed 4,
    // but not the restored 5, which is open.
    EXPECT_EQ(Listed(book.ListEntries({TWrongBookScope::wsHistory, 1}, true, Day0 + 3)), "1,4");
  }
  // A bank whose notebook tables are gone (an older bank, a restored older
  // backup) derives the same entries from the saved replies.
  ExecOnFile(bank.DbFileName(), "DROP TABLE [WrongBook]; DROP TABLE [WrongBookSetting];");
  // The state is rebuilt from the saved replies alone: 4 wrong twice, 5 right twice since its
  // mistake. The hand removal of 4 and the restore of 5 lived only in the dropped tables, so 4 is
  // open again and 5 is mastered.
  TWrongBook again;
  EXPECT_EQ(Listed(again.ListEntries(all, false, Day0 + 3)), "4");
  EXPECT_EQ(again.ReadState(4).WrongNum, 2);
  EXPECT_EQ(again.ReadState(5).RightStreak, 2);
  EXPECT_EQ(again.MasteryCount(), DefaultMasteryCount);
}

// The count behind the main page walks the notebook, never the whole AllTest.
TEST(WrongBookStore, DueRowsWalkTheNotebookNotTheBank) {
  TFixtureBank bank({{"chapters/c1.txt", Chapter}});
  TWrongBook book;
  // QueryPlanSteps returns the query plan for the SQL as one string per step.
  const std::vector<std::string> steps = QueryPlanSteps(book, TWrongBook::DueRowsSQL());
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front(), "SCAN W");
  // rfind with position 0 looks only for a step that begins with "SCAN A". Reaching A by an index
  // is allowed, a full scan of it is not.
  for (const std::string& step : steps) EXPECT_EQ(step.rfind("SCAN A", 0), std::string::npos) << step;
}
