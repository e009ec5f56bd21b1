// clsTestReplyLog: the reply log of saved tests (table ReplyLog) — one row
// per question or group item — and what is read back from it: the styles and
// questions of a past test, and the dated score sums of the progress chart.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

/// The log row of one reply: IsRight as the marking (ScoreReplyArr,
/// clsDealTest) or the learner's judgement of a 简答题 left it.
TTestReplyLogRec MakeReplyLogRec(const TTestUserReplyRec& Reply, int HistoryID);

/// The INSERT of one ReplyLog row; Answer and Reply are the two "?"
/// parameters (see ReplyLogParams). ChildTableName is quoted.
std::string BuildReplyLogInsertSQL(const TTestReplyLogRec& Rec);
/// The parameters of BuildReplyLogInsertSQL: Answer, Reply. The one-NUL text
/// that marks an empty text box is stored as empty text.
TArrPChar ReplyLogParams(const TTestReplyLogRec& Rec);

/// Inserts Rec as a new ReplyLog row through Db (key = largest + 1 on the
/// same connection); Rec.ReplyLogID is not used. Returns the new key.
int AddReplyLogOn(TLanBs_Base& Db, const TTestReplyLogRec& Rec);
/// One row per reply, in array order, through Db; opens no transaction of
/// its own (the caller's transaction holds them together).
void AddReplyLogsOn(TLanBs_Base& Db, const TTestUserReplyArr& Replies, int HistoryID);

/// One logged reply of a saved test read back for review: the reply as the
/// marking scored it (Answer, Reply, Score, UserScore as stored; the empty
/// text box reads as empty text), StyleID that of its question in the bank
/// now, and whether the bank still holds that question (imports and removals
/// may have taken it since; StyleID is then 0).
struct TLoggedReplyRec {
  TTestUserReplyRec Reply;
  bool InBank = false;
};
using TLoggedReplyArr = std::vector<TLoggedReplyRec>;

class TTestReplyLog : public TLanBs_Main {
 public:
  TTestReplyLog() = default;

  /// Largest ReplyLogID, 0 when the table is empty.
  int GetMaxID() override;
  /// One row per reply, in array order, in one transaction: on an error
  /// nothing is kept and the error is passed on.
  void AddReplyLogs(const TTestUserReplyArr& Replies, int HistoryID);
  /// Inserts one row and returns its ReplyLogID.
  int AddReplyLog(const TTestReplyLogRec& Rec);
  /// The distinct styles of the questions of a saved test, ascending.
  TStyleIDArr GetStylesOfHistory(int HistoryID);
  /// The AllTestIDs of one style in a saved test, joined by ","; a group is
  /// listed once per logged item. "" when there is none.
  std::string GetTestIDsOfStyle(int HistoryID, int StyleID);
  /// Every logged reply of a saved test, in the order they were logged (the
  /// order of the marked replies), each right as its marking or the
  /// learner's judgement left it; empty when the test has none (a test of
  /// older data, or no such test).
  TLoggedReplyArr GetRepliesOfHistory(int HistoryID);
  /// "全部试题" (SbjID -1) followed by every subject having logged replies.
  void GetRepliedSubjects(TTestSubjectArr& Subjects);
  /// Score sums per saved day, of all tests (SbjID -1) or of the questions
  /// of one subject, in the order the database returns them.
  void GetRightRateSeries(int SbjID, TTestRightRateArr& Series);
};
