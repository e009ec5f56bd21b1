// clsWrongBook: the notebook of mistakes (错题本) — which questions a learner
// got wrong and still has to practise, when each is due for review, and the
// rules that decide both. The notebook is derived from the learner's replies
// (ReplyLog, History); its own tables WrongBook and WrongBookSetting keep what
// the replies cannot tell: an entry removed by hand, the right answers since
// the last wrong one, the review box and due day, the mastery setting.
//
// Review schedule: the Leitner system (Sebastian Leitner, "So lernt man
// lernen", 1972) in its common doubling form: five boxes, box n reviewed
// 2^(n-1) days after the answer that put the question there (1, 2, 4, 8, 16
// days); a right answer moves the question one box up (the fifth box keeps
// it), a wrong answer sends it back to box 1.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

// ---------------------------------------------------------------------------
// Rules, free of the database
// ---------------------------------------------------------------------------

/// Number of Leitner boxes.
constexpr int WrongBookBoxCount = 5;
/// Right answers in separate tests after which a question leaves the
/// notebook, unless the learner chose another number.
constexpr int DefaultMasteryCount = 2;
/// The range the learner may choose the mastery count from.
constexpr int MinMasteryCount = 1;
constexpr int MaxMasteryCount = 9;

/// Days until a question in Box is due again: 2^(Box-1); a Box below 1
/// counts as 1, above WrongBookBoxCount as WrongBookBoxCount.
int ReviewIntervalDays(int Box);

/// What one saved test says about one question (a group counts as one).
struct TWrongBookOutcome {
  int HistoryID = 0;
  TDateTime When = 0;  // the moment the test was finished
  bool Right = false;
};

/// The notebook's state of one question.
struct TWrongBookState {
  int AllTestID = 0;
  int WrongNum = 0;       // tests in which it was answered wrong
  int RightStreak = 0;    // tests since the last wrong answer in which it was right
  int Box = 1;            // Leitner box, 1..WrongBookBoxCount
  TDateTime DueDate = 0;  // the day it is due again (no time of day)
  TDateTime LastWrong = 0;
  int LastWrongHistoryID = 0;
  int LastHistoryID = 0;  // the latest test counted: a test is counted once
  bool Removed = false;   // taken out by hand
};

/// The state after one more test. A test at or before LastHistoryID changes
/// nothing (each test counts once, so right answers are always in separate
/// tests). Wrong: WrongNum + 1, streak 0, box 1, due the next day, no longer
/// removed (a new mistake brings the question back). Right: for a question
/// never wrong (WrongNum 0) only LastHistoryID moves; otherwise streak + 1,
/// one box up, due after that box's interval from the day of the test.
TWrongBookState ApplyOutcome(TWrongBookState State, const TWrongBookOutcome& Outcome);

/// Where a question stands in the notebook.
enum TWrongBookStatus {
  wbNotListed,  // never answered wrong
  wbOpen,       // in the notebook
  wbMastered,   // right in MasteryCount separate tests since its last mistake
  wbRemoved,    // taken out by hand
};
/// Removed wins over mastered; a MasteryCount below 1 counts as 1.
TWrongBookStatus WrongBookStatusOf(const TWrongBookState& State, int MasteryCount);
/// An open entry whose due day is Today (its date part) or earlier.
bool IsReviewDue(const TWrongBookState& State, int MasteryCount, TDateTime Today);
/// Put back by hand: not removed, and when it had been mastered it starts
/// again (streak 0, box 1) due on Today, so it does not leave again at once.
TWrongBookState RestoreByHand(TWrongBookState State, int MasteryCount, TDateTime Today);

/// One stored reply (a question, or one item of a group) of a saved test.
struct TWrongBookReply {
  int HistoryID = 0;
  TDateTime When = 0;
  int AllTestID = 0;
  std::string Reply;
  double Score = 0;
  double UserScore = 0;
};
/// One outcome per question per test, in order of first appearance: the
/// replies of one AllTestID in one test (the items of a shared-stem group)
/// are judged together, right only when every point was won — a group with
/// one wrong or blank item stays a mistake to practise, even where its right
/// mark on AllTest (more than 49 %) says right. A question with no answered
/// reply in a test (left blank) or worth no points gives no outcome.
struct TWrongBookQuestionOutcome {
  int AllTestID = 0;
  TWrongBookOutcome Outcome;
};
std::vector<TWrongBookQuestionOutcome> OutcomesOfReplies(const std::vector<TWrongBookReply>& Replies);

// ---------------------------------------------------------------------------
// The notebook in the bank
// ---------------------------------------------------------------------------

/// One item of a shared-stem group entry.
struct TWrongBookItem {
  std::string Title;
  bool Wrong = false;                // answered wrong in the test of the last mistake
  std::vector<std::string> Options;  // with details: "A．text" per option
  std::string Answer;                // with details
  std::string Reply;                 // with details: the reply in the latest test counted, as stored
};

/// One listed entry.
struct TWrongBookEntry {
  TWrongBookState State;
  TWrongBookStatus Status = wbOpen;
  int SbjID = 0;
  int CptID = 0;
  int StyleID = 0;
  ATestStyleType Type = ATEST;  // its style's type
  std::string Subject;
  std::string Chapter;
  std::string Style;
  std::string Title;                       // the stem (a group's case text; "B型题" for BTEST)
  std::vector<TWrongBookItem> Items;       // a group's items in order; empty otherwise
  int MasteryCount = DefaultMasteryCount;  // the count the entry's status was judged by
  // With details only (the printable page, the CSV): the question's options
  // ("A．text"; a B group's shared ones), its answer and the learner's reply
  // in the latest test counted (single-stem questions; a group's are its
  // items'), and a B group's heading over its shared options.
  std::vector<std::string> Options;
  std::string Answer;
  std::string Reply;
  std::string Heading;
};
using TWrongBookEntryArr = std::vector<TWrongBookEntry>;

/// Which entries a re-take or a list covers.
struct TWrongBookScope {
  enum TKind { wsAll, wsSubject, wsChapter, wsDue, wsHistory } Kind = wsAll;
  int ID = 0;  // SbjID, CptID or HistoryID for those kinds
};

class TWrongBook : public TLanBs_Main {
 public:
  /// Creates the tables in Db when the bank lacks them (a bank or a restore
  /// from before the notebook) and fills WrongBook from the replies already
  /// saved. Returns whether they were created. Works inside Db's open
  /// transaction. Throws ESQLiteException.
  static bool EnsureTablesOn(TLanBs_Base& Db);
  /// Counts one saved test (HistoryID, finished at When) into the notebook
  /// through Db (inside the saving transaction). EnsureTablesOn first.
  /// Returns, per question the test gave an outcome, its state before the
  /// test (AllTestID set, the rest default when the notebook did not hold it):
  /// what RecountTestOn starts from when a reply is judged anew.
  static std::vector<TWrongBookState> RecordTestOn(TLanBs_Base& Db, int HistoryID, TDateTime When,
                                                   const TTestUserReplyArr& Replies);
  /// Counts the saved test HistoryID again for the question of Before, whose
  /// stored replies were judged anew: its state becomes Before (its state
  /// before that test, from RecordTestOn) with the outcomes of that test and
  /// of every later saved test applied, as the replies now stand; a question
  /// thus never wrong leaves the notebook. Changes made by hand to the entry
  /// since that test are not kept. Through Db, inside the caller's
  /// transaction. Throws ESQLiteException.
  static void RecountTestOn(TLanBs_Base& Db, int HistoryID, const TWrongBookState& Before);

  /// Opens the bank and ensures the tables.
  TWrongBook();

  /// The learner's mastery count (DefaultMasteryCount when never set).
  int MasteryCount();
  /// Stores Count (the caller has checked the range).
  void SetMasteryCount(int Count);

  /// The entries of Scope (wsHistory: the questions of that test that are in
  /// the notebook) with status wbOpen, or with Removed the ones mastered or
  /// removed by hand; by subject, chapter, style and question order. With
  /// Details also the options, answers and the replies of the latest test
  /// counted (a reply that test does not hold reads "").
  TWrongBookEntryArr ListEntries(const TWrongBookScope& Scope, bool Removed, TDateTime Today, bool Details = false);
  /// Open entries due on Today or before whose question the bank holds.
  int CountDue(TDateTime Today);
  /// The read behind CountDue: every notebook row whose question the bank
  /// holds, the notebook walked and AllTest looked up by key.
  static const char* DueRowsSQL();
  /// Takes the entry out by hand / puts it back (RestoreByHand). An id the
  /// notebook does not hold does nothing.
  void RemoveEntry(int AllTestID);
  void RestoreEntry(int AllTestID, TDateTime Today);
  /// One state as stored (AllTestID 0 when the notebook does not hold it).
  TWrongBookState ReadState(int AllTestID);

 private:
  void WriteState(const TWrongBookState& State);
};
