// clsWrongBook: the notebook of mistakes — rules, tables and reads.
#include "answer/clsWrongBook.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "answer/clsDealTest.h"
#include "shell/prg.h"
#include "storage/clsBankSchema.h"
#include "storage/clsLanDataSet.h"
#include "storage/clsLearnerDataVersion.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsTestAllTest.h"

// --- Rules -------------------------------------------------------------------

int ReviewIntervalDays(int Box) {
  // An out-of-range box is clamped to the nearest bound. The interval doubles with each box: box 1
  // is 1 day, box 2 is 2 days, box 3 is 4 days.
  const int box = std::clamp(Box, 1, WrongBookBoxCount);
  return 1 << (box - 1);
}

namespace {

// floor drops the time of day, so due dates are whole days.
TDateTime DayOf(TDateTime When) { return std::floor(When); }

}  // namespace

TWrongBookState ApplyOutcome(TWrongBookState State, const TWrongBookOutcome& Outcome) {
  // Outcomes must arrive in rising HistoryID order. A test at or before LastHistoryID is ignored,
  // so replaying it changes nothing. LastHistoryID 0 means no test has been applied yet.
  if (State.LastHistoryID > 0 && Outcome.HistoryID <= State.LastHistoryID) return State;
  State.LastHistoryID = Outcome.HistoryID;
  // A wrong answer restarts the streak at box 1, due the next day. It also cancels a removal made
  // by hand.
  if (!Outcome.Right) {
    ++State.WrongNum;
    State.RightStreak = 0;
    State.Box = 1;
    State.DueDate = DayOf(Outcome.When) + ReviewIntervalDays(1);
    State.LastWrong = Outcome.When;
    State.LastWrongHistoryID = Outcome.HistoryID;
    State.Removed = false;
    return State;
  }
  // A right answer to a question never answered wrong moves only LastHistoryID. Callers write no
  // row for such a state.
  if (State.WrongNum == 0) return State;
  ++State.RightStreak;
  // max treats a box of 0 as box 1. Example: box 2 answered right on day D becomes box 3, due on
  // D+4.
  State.Box = std::min(std::max(State.Box, 1) + 1, WrongBookBoxCount);
  State.DueDate = DayOf(Outcome.When) + ReviewIntervalDays(State.Box);
  return State;
}

TWrongBookStatus WrongBookStatusOf(const TWrongBookState& State, int MasteryCount) {
  // The checks run in order, so a removed entry reports wbRemoved even when its streak would count
  // as mastered.
  if (State.WrongNum <= 0) return wbNotListed;
  if (State.Removed) return wbRemoved;
  // A MasteryCount below 1 is treated as 1.
  if (State.RightStreak >= std::max(MasteryCount, 1)) return wbMastered;
  return wbOpen;
}

bool IsReviewDue(const TWrongBookState& State, int MasteryCount, TDateTime Today) {
  // The due date is compared with the start of Today, so an entry due today stays due for the
  // whole day.
  return WrongBookStatusOf(State, MasteryCount) == wbOpen && State.DueDate <= DayOf(Today);
}

TWrongBookState RestoreByHand(TWrongBookState State, int MasteryCount, TDateTime Today) {
  if (State.WrongNum <= 0) return State;
  // Mastery is judged before anything is changed. A mastered entry restarts at box 1, due today.
  // An entry that was only removed keeps its streak, box and due date.
  const bool mastered = State.RightStreak >= std::max(MasteryCount, 1);
  State.Removed = false;
  if (mastered) {
    State.RightStreak = 0;
    State.Box = 1;
    State.DueDate = DayOf(Today);
  }
  return State;
}

std::vector<TWrongBookQuestionOutcome> OutcomesOfReplies(const std::vector<TWrongBookReply>& Replies) {
  struct TSum {
    int AllTestID;
    TWrongBookOutcome Outcome;
    double Score = 0, UserScore = 0;
    bool Answered = false;
  };
  std::vector<TSum> sums;
  // Replies are grouped by test and question, so the items of one group question in one test add
  // up to a single outcome.
  std::map<std::pair<int, int>, size_t> place;  // (HistoryID, AllTestID) -> index
  for (const TWrongBookReply& r : Replies) {
    const auto key = std::make_pair(r.HistoryID, r.AllTestID);
    auto it = place.find(key);
    if (it == place.end()) {
      it = place.emplace(key, sums.size()).first;
      // The first reply sets the outcome's test and moment. Right is decided after all replies
      // have been summed.
      sums.push_back({r.AllTestID, {r.HistoryID, r.When, false}});
    }
    TSum& s = sums[it->second];
    s.Score += r.Score;
    s.UserScore += r.UserScore;
    s.Answered = s.Answered || IsAnsweredReply(r.Reply);
  }
  std::vector<TWrongBookQuestionOutcome> out;
  for (TSum& s : sums) {
    // A question with no answered reply, or one worth 0 points, yields no outcome at all.
    // Otherwise it is right only when the summed user score reaches the summed score: items scored
    // 1/1 and 0/1 give 1 < 2, so wrong.
    if (!s.Answered || s.Score == 0) continue;
    s.Outcome.Right = s.UserScore >= s.Score;
    // Outcomes come out in the order each question first appeared in the replies.
    out.push_back({s.AllTestID, s.Outcome});
  }
  return out;
}

// --- Tables ------------------------------------------------------------------

namespace {

// This column order fixes the offsets ReadStateRow reads and the order of values WriteStateOn
// binds.
const char* const StateColumns =
    "[AllTestID],[WrongNum],[RightStreak],[Box],[DueDate],[LastWrong],[LastWrongHistoryID],[LastHistoryID],[Removed]";

// First lets the nine state columns be read from a wider row, as long as they are contiguous.
TWrongBookState ReadStateRow(TLanDataSet& Data, int First) {
  TWrongBookState s;
  s.AllTestID = Data.Fields(First).AsInteger();
  s.WrongNum = Data.Fields(First + 1).AsInteger();
  s.RightStreak = Data.Fields(First + 2).AsInteger();
  s.Box = Data.Fields(First + 3).AsInteger();
  s.DueDate = TextToDateTime(Data.Fields(First + 4).AsString());
  s.LastWrong = TextToDateTime(Data.Fields(First + 5).AsString());
  s.LastWrongHistoryID = Data.Fields(First + 6).AsInteger();
  s.LastHistoryID = Data.Fields(First + 7).AsInteger();
  s.Removed = Data.Fields(First + 8).AsBoolean();
  return s;
}

void WriteStateOn(TLanBs_Base& Db, const TWrongBookState& S) {
  // DueDate is written as a date only and LastWrong with its time. Removed is written as TrueText
  // or FalseText and read back with AsBoolean.
  Db.ExecSQLParams(std::string("INSERT OR REPLACE INTO [WrongBook] (") + StateColumns + ") VALUES (?,?,?,?,?,?,?,?,?)",
                   {IntToStr(S.AllTestID), IntToStr(S.WrongNum), IntToStr(S.RightStreak), IntToStr(S.Box),
                    FormatDateText(S.DueDate), FormatDateTimeText(S.LastWrong), IntToStr(S.LastWrongHistoryID),
                    IntToStr(S.LastHistoryID), S.Removed ? TrueText : FalseText});
}

bool TableExists(TLanBs_Base& Db, const char* Name) {
  // COLLATE NOCASE makes the table-name match ignore case.
  auto rows = Db.GetDataSetParams("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", {Name});
  return rows->RecordCount() > 0;
}

// The saved replies (of the tests matching Where, "" for all) in saving order.
std::vector<TWrongBookReply> ReadReplies(TLanBs_Base& Db, const std::string& Where) {
  std::vector<TWrongBookReply> replies;
  // Where is appended as-is, so it must start with a blank and "WHERE". Sorting by test and then
  // by log key yields outcomes in the test order ApplyOutcome needs.
  auto rows = Db.GetDataSet(
      "SELECT R.[HistoryID],H.[ReplyEndTime],R.[AllTestID],R.[Reply],R.[Score],R.[UserScore] "
      "FROM [ReplyLog] R INNER JOIN [History] H ON H.[HistoryID]=R.[HistoryID]" +
      Where + " ORDER BY R.[HistoryID],R.[ReplyLogID]");
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TWrongBookReply r;
    r.HistoryID = rows->Fields(0).AsInteger();
    try {
      r.When = TextToDateTime(rows->Fields(1).AsString());
    } catch (const EConvertError&) {
      r.When = 0;  // a damaged moment only makes the entry due at once
    }
    r.AllTestID = rows->Fields(2).AsInteger();
    r.Reply = rows->Fields(3).AsString();
    r.Score = rows->Fields(4).AsFloat();
    r.UserScore = rows->Fields(5).AsFloat();
    replies.push_back(std::move(r));
  }
  return replies;
}

// The states the saved replies give, folded test by test in saving order.
std::map<int, TWrongBookState> DeriveFromReplies(TLanBs_Base& Db) {
  std::map<int, TWrongBookState> states;
  // An empty Where reads every saved reply.
  for (const TWrongBookQuestionOutcome& o : OutcomesOfReplies(ReadReplies(Db, ""))) {
    // A state first created by operator[] has LastHistoryID 0, so the first outcome for each
    // question always applies.
    TWrongBookState& s = states[o.AllTestID];
    s.AllTestID = o.AllTestID;
    s = ApplyOutcome(s, o.Outcome);
  }
  return states;
}

}  // namespace

bool TWrongBook::EnsureTablesOn(TLanBs_Base& Db) {
  // The function returns false when both tables already exist, and true after creating them.
  if (TableExists(Db, "WrongBook") && TableExists(Db, "WrongBookSetting")) return false;
  // A bank from before the notebook (or a restored older backup) already
  // holds the learner's mistakes: the notebook starts from them.
  const bool own = !Db.InTransaction();
  // When the caller already has a transaction open, the new tables and states join it and commit
  // or roll back with the caller's work. LearnerDataChanged is signalled only after a commit made
  // here.
  if (own) Db.BeginTransaction();
  try {
    for (const std::string& sql : NotebookTableSQL()) Db.ExecSQL(sql);
    for (const auto& [id, state] : DeriveFromReplies(Db))
      if (state.WrongNum > 0) WriteStateOn(Db, state);
    if (own) {
      Db.Commit();
      LearnerDataChanged();
    }
  } catch (...) {
    if (own) Db.Rollback();
    throw;
  }
  return true;
}

std::vector<TWrongBookState> TWrongBook::RecordTestOn(TLanBs_Base& Db, int HistoryID, TDateTime When,
                                                      const TTestUserReplyArr& Replies) {
  // The returned states are those before this test, one per outcome in outcome order. They are the
  // Before values RecountTestOn expects.
  EnsureTablesOn(Db);
  std::vector<TWrongBookState> before;
  std::vector<TWrongBookReply> replies;
  for (const TTestUserReplyRec& r : Replies)
    replies.push_back({HistoryID, When, r.AllTestID, r.Reply, r.Score, r.UserScore});
  for (const TWrongBookQuestionOutcome& o : OutcomesOfReplies(replies)) {
    auto rows = Db.GetDataSet(Format("SELECT %s FROM [WrongBook] WHERE [AllTestID]=%d", StateColumns, o.AllTestID));
    TWrongBookState s;
    s.AllTestID = o.AllTestID;
    // With no row, s stays a fresh state with WrongNum 0.
    if (rows->RecordCount() > 0) {
      rows->First();
      s = ReadStateRow(*rows, 0);
    }
    before.push_back(s);
    const TWrongBookState next = ApplyOutcome(s, o.Outcome);
    if (next.WrongNum > 0) WriteStateOn(Db, next);
  }
  return before;
}

void TWrongBook::RecountTestOn(TLanBs_Base& Db, int HistoryID, const TWrongBookState& Before) {
  EnsureTablesOn(Db);
  TWrongBookState state = Before;
  // The replay uses >= so this test itself is counted again, followed by every later test. Before
  // must therefore predate HistoryID; otherwise ApplyOutcome skips these tests.
  const std::string where = Format(" WHERE R.[AllTestID]=%d AND R.[HistoryID]>=%d", Before.AllTestID, HistoryID);
  for (const TWrongBookQuestionOutcome& o : OutcomesOfReplies(ReadReplies(Db, where)))
    state = ApplyOutcome(state, o.Outcome);
  // A question never answered wrong has no row (RecordTestOn writes none).
  if (state.WrongNum > 0) WriteStateOn(Db, state);
  else
    Db.ExecSQL(Format("DELETE FROM [WrongBook] WHERE [AllTestID]=%d", Before.AllTestID));
}

// Constructing the notebook creates its tables on this object's own connection if they are
// missing.
TWrongBook::TWrongBook() { EnsureTablesOn(*this); }

int TWrongBook::MasteryCount() {
  auto rows = GetDataSet("SELECT [MasteryCount] FROM [WrongBookSetting] LIMIT 1");
  // With no setting row the default applies. A stored value is clamped into the allowed range when
  // read.
  if (rows->RecordCount() == 0) return DefaultMasteryCount;
  rows->First();
  return std::clamp(rows->Fields(0).AsInteger(), MinMasteryCount, MaxMasteryCount);
}

void TWrongBook::SetMasteryCount(int Count) {
  BeginTransaction();
  try {
    // Deleting and then inserting keeps at most one setting row, which MasteryCount reads with
    // LIMIT 1. Count is stored unclamped.
    ExecSQL("DELETE FROM [WrongBookSetting]");
    ExecSQL(Format("INSERT INTO [WrongBookSetting] ([MasteryCount]) VALUES (%d)", Count));
    Commit();
    LearnerDataChanged();
  } catch (...) {
    Rollback();
    throw;
  }
}

TWrongBookState TWrongBook::ReadState(int AllTestID) {
  auto rows = GetDataSet(Format("SELECT %s FROM [WrongBook] WHERE [AllTestID]=%d", StateColumns, AllTestID));
  // AllTestID 0 signals "no entry"; RemoveEntry and RestoreEntry test for it.
  if (rows->RecordCount() == 0) return {0};
  rows->First();
  return ReadStateRow(*rows, 0);
}

void TWrongBook::WriteState(const TWrongBookState& State) {
  WriteStateOn(*this, State);
  // WriteState signals LearnerDataChanged; WriteStateOn alone does not.
  LearnerDataChanged();
}

void TWrongBook::RemoveEntry(int AllTestID) {
  TWrongBookState s = ReadState(AllTestID);
  if (s.AllTestID == 0) return;
  // Only the flag changes, so the counts survive. A later wrong answer clears the flag again
  // through ApplyOutcome.
  s.Removed = true;
  WriteState(s);
}

void TWrongBook::RestoreEntry(int AllTestID, TDateTime Today) {
  const TWrongBookState s = ReadState(AllTestID);
  if (s.AllTestID == 0) return;
  WriteState(RestoreByHand(s, MasteryCount(), Today));
}

// The main page asks for this count after every saved test. Left to itself
// SQLite walks an index of the whole AllTest and probes the notebook (tens of
// milliseconds on a big bank); the notebook is the smaller table by far, so
// CROSS JOIN keeps it the outer loop.
const char* TWrongBook::DueRowsSQL() {
  // The selected columns are in StateColumns order, so ReadStateRow can read each row from offset
  // 0.
  return "SELECT W.[AllTestID],W.[WrongNum],W.[RightStreak],W.[Box],W.[DueDate],W.[LastWrong],W.[LastWrongHistoryID],"
         "W.[LastHistoryID],W.[Removed] FROM [WrongBook] W CROSS JOIN [AllTest] A ON A.[AllTestID]=W.[AllTestID]";
}

int TWrongBook::CountDue(TDateTime Today) {
  const int mastery = MasteryCount();
  // Only questions the bank still holds (a renewed bank may have dropped
  // some): the count is what today's review test will show.
  auto rows = GetDataSet(DueRowsSQL());
  int count = 0;
  // Dueness depends on the mastery count and the day, so it is tested here row by row rather than
  // in SQL.
  for (rows->First(); !rows->Eof(); rows->Next())
    if (IsReviewDue(ReadStateRow(*rows, 0), mastery, Today)) ++count;
  return count;
}

namespace {

// The non-empty options among the columns A..F of the current row from
// column First on, as "A．text".
std::vector<std::string> OptionsOf(TLanDataSet& Data, int First, int Count) {
  std::vector<std::string> out;
  for (int i = 0; i < Count; ++i) {
    const std::string text = Trim(Data.Fields(First + i).AsString());
    // The letter comes from the column index, so empty options leave gaps: if B is empty, the list
    // holds A and C.
    if (!text.empty()) out.push_back(std::string(1, static_cast<char>('A' + i)) + "．" + text);
  }
  return out;
}

// The replies of State's question in the latest test counted, by the
// ChildTableID of the item they answer (NoChildTable for a single question).
std::map<int, std::string> LatestReplies(TLanBs_Base& Db, const TWrongBookState& State) {
  std::map<int, std::string> out;
  auto rows = Db.GetDataSet(Format(
      "SELECT [ChildTableID],[Reply] FROM [ReplyLog] WHERE [HistoryID]=%d AND [AllTestID]=%d ORDER BY [ReplyLogID]",
      State.LastHistoryID, State.AllTestID));
  // emplace keeps the first reply for each ChildTableID in ReplyLogID order.
  for (rows->First(); !rows->Eof(); rows->Next()) out.emplace(rows->Fields(0).AsInteger(), rows->Fields(1).AsString());
  return out;
}

}  // namespace

TWrongBookEntryArr TWrongBook::ListEntries(const TWrongBookScope& Scope, bool Removed, TDateTime Today, bool Details) {
  std::string where;
  switch (Scope.Kind) {
    // Scope kinds other than these three add no WHERE clause; wsDue is filtered row by row further
    // down.
    case TWrongBookScope::wsSubject: where = Format(" WHERE A.[SbjID]=%d", Scope.ID); break;
    case TWrongBookScope::wsChapter: where = Format(" WHERE A.[CptID]=%d", Scope.ID); break;
    case TWrongBookScope::wsHistory:
      where = Format(" WHERE W.[AllTestID] IN (SELECT [AllTestID] FROM [ReplyLog] WHERE [HistoryID]=%d)", Scope.ID);
      break;
    default: break;
  }
  const int mastery = MasteryCount();
  // The inner join drops entries whose question has left the bank. The left joins keep entries
  // that lack a subject or chapter row, giving them empty names.
  auto rows = GetDataSet(
      "SELECT W.[AllTestID],W.[WrongNum],W.[RightStreak],W.[Box],W.[DueDate],W.[LastWrong],W.[LastWrongHistoryID],"
      "W.[LastHistoryID],W.[Removed],A.[SbjID],A.[CptID],A.[StyleID],A.[TableID],"
      "IFNULL(S.[Subject],''),IFNULL(C.[Chapter],'') FROM [WrongBook] W "
      "INNER JOIN [AllTest] A ON A.[AllTestID]=W.[AllTestID] "
      "LEFT JOIN [Subject] S ON S.[SbjID]=A.[SbjID] LEFT JOIN [Chapter] C ON C.[CptID]=A.[CptID]" +
      where +
      " ORDER BY IFNULL(S.[SortID],0),A.[SbjID],IFNULL(C.[Sortid],0),A.[CptID],A.[StyleID],A.[OrderID],A.[AllTestID]");
  TWrongBookEntryArr out;
  TTestStyle styles;
  TTestAllTest titles;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TWrongBookEntry e;
    e.State = ReadStateRow(*rows, 0);
    e.MasteryCount = mastery;
    e.Status = WrongBookStatusOf(e.State, mastery);
    // Removed=true lists mastered and removed entries; false lists only open ones.
    const bool wanted = Removed ? (e.Status == wbMastered || e.Status == wbRemoved) : e.Status == wbOpen;
    if (!wanted) continue;
    if (Scope.Kind == TWrongBookScope::wsDue && !IsReviewDue(e.State, mastery, Today)) continue;
    e.SbjID = rows->Fields(9).AsInteger();
    e.CptID = rows->Fields(10).AsInteger();
    e.StyleID = rows->Fields(11).AsInteger();
    const int tableID = rows->Fields(12).AsInteger();
    e.Subject = Trim(rows->Fields(13).AsString());
    e.Chapter = Trim(rows->Fields(14).AsString());
    e.Style = styles.GetStyleName(e.StyleID);
    const ATestStyleType type = styles.GetStyleType(e.StyleID);
    e.Type = type;
    e.Title = Trim(titles.GetTestTitle(tableID, type));
    if (type == A3TEST || type == BTEST) {
      // The items of the group, and which of them were wrong in the test of
      // the last mistake.
      const std::string itemSQL =
          type == A3TEST
              ? Format(
                    "SELECT [A3TestItemID],[MainTitle],[Answer],[A],[B],[C],[D],[E],[F] FROM [A3TestItem] "
                    "WHERE [A3TestID]=%d ORDER BY [ItemOrder],[A3TestItemID]",
                    tableID)
              : Format(
                    "SELECT [BTESTItemID],[BTitle],[Answer] FROM [BTESTItem] WHERE [BTESTID]=%d ORDER BY [ItemOrder],[BTESTItemID]",
                    tableID);
      std::map<int, bool> wrong;
      // Wrong marks come from the test of the last mistake. An item counts as wrong when its user
      // score is below its score.
      auto logs = GetDataSet(
          Format("SELECT [ChildTableID],[Score],[UserScore] FROM [ReplyLog] WHERE [HistoryID]=%d AND [AllTestID]=%d",
                 e.State.LastWrongHistoryID, e.State.AllTestID));
      for (logs->First(); !logs->Eof(); logs->Next())
        wrong[logs->Fields(0).AsInteger()] = logs->Fields(2).AsFloat() < logs->Fields(1).AsFloat();
      // The replies shown come from the latest test counted, which can be later than the last
      // mistake.
      const std::map<int, std::string> replies = Details ? LatestReplies(*this, e.State) : std::map<int, std::string>();
      auto items = GetDataSet(itemSQL);
      for (items->First(); !items->Eof(); items->Next()) {
        const auto w = wrong.find(items->Fields(0).AsInteger());
        TWrongBookItem item;
        item.Title = Trim(items->Fields(1).AsString());
        // An item with no log row in that test counts as not wrong.
        item.Wrong = w != wrong.end() && w->second;
        if (Details) {
          item.Answer = Trim(items->Fields(2).AsString());
          // A3 item options sit in fields 3 to 8 of the item query.
          if (type == A3TEST) item.Options = OptionsOf(*items, 3, 6);
          const auto r = replies.find(items->Fields(0).AsInteger());
          if (r != replies.end()) item.Reply = r->second;
        }
        e.Items.push_back(std::move(item));
      }
    }
    if (Details) {
      // The question's own options and answer, by its type's table.
      std::string sql;
      int options = 0;
      switch (type) {
        case ATEST:
          sql = "SELECT [A],[B],[C],[D],[E],[F],[Answer] FROM [ATEST] WHERE [ATestID]=%d";
          options = 6;
          break;
        case XTEST:
          sql = "SELECT [A],[B],[C],[D],[E],[F],[Answer] FROM [XTEST] WHERE [XTestID]=%d";
          options = 6;
          break;
        case PDTEST:
          sql = "SELECT [A],[B],[Answer] FROM [PDTEST] WHERE [PDTestID]=%d";
          options = 2;
          break;
        case JDTEST: sql = "SELECT [Answer] FROM [JDTEST] WHERE [JDTestID]=%d"; break;
        case TKTEST: sql = "SELECT [Answer] FROM [TKTEST] WHERE [TKTestID]=%d"; break;
        case BTEST:
          // The empty '' column takes the answer position, field 6, so Answer reads as empty and
          // MainTitle sits at options+1.
          sql = "SELECT [A],[B],[C],[D],[E],[F],'',[MainTitle] FROM [BTEST] WHERE [BTestID]=%d";
          options = 6;
          break;
        default: break;
      }
      if (!sql.empty()) {
        auto row = GetDataSet(FormatRuntime(sql, tableID));
        if (row->RecordCount() > 0) {
          row->First();
          e.Options = OptionsOf(*row, 0, options);
          // The answer column follows the options. For PDTEST it is field 2; for JDTEST and
          // TKTEST, with no options, it is field 0.
          e.Answer = Trim(row->Fields(options).AsString());
          if (type == BTEST) e.Heading = Trim(row->Fields(options + 1).AsString());
        }
      }
      // A question without items takes its reply from the lowest ChildTableID key, which is the
      // single question's only key.
      if (e.Items.empty()) {
        const std::map<int, std::string> replies = LatestReplies(*this, e.State);
        if (!replies.empty()) e.Reply = replies.begin()->second;
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}
