// clsTestReplyLog: the reply log of saved tests (table ReplyLog).
#include "answer/clsTestReplyLog.h"

#include "answer/clsDealTest.h"
#include "shell/prg.h"

namespace {

// Answer and Reply are bound as "?" parameters, so the learner's free text never becomes part of
// the SQL text. The other values are numbers, a boolean text, or the quoted table name.
const char* const ReplyLogInsertTemplate =
    "INSERT INTO [ReplyLog] ([ReplyLogID],[HistoryID],[AllTestID],[ChildTableName],"
    "[ChildTableID],[Answer],[Reply],[Score],[UserScore],[IsRight]) VALUES ({ReplyLogID},"
    "{HistoryID},{AllTestID},'{ChildTableName}',{ChildTableID},{Answer},{Reply},{Score},"
    "{UserScore},'{IsRight}')";

// The empty text box arrives as a single NUL character (see the reply
// parser); the log keeps it as the empty text it stands for.
std::string StoredText(const std::string& Text) { return Text == std::string(1, '\0') ? std::string() : Text; }

}  // namespace

// The fields are copied one for one. ReplyLogID stays at its default because AddReplyLogOn assigns
// the key.
TTestReplyLogRec MakeReplyLogRec(const TTestUserReplyRec& Reply, int HistoryID) {
  TTestReplyLogRec rec;
  rec.HistoryID = HistoryID;
  rec.AllTestID = Reply.AllTestID;
  rec.ChildTableName = Reply.ChildTableName;
  rec.ChildTableID = Reply.ChildTableID;
  rec.Answer = Reply.Answer;
  rec.Reply = Reply.Reply;
  rec.Score = Reply.Score;
  rec.UserScore = Reply.UserScore;
  rec.IsRight = Reply.IsRight;
  return rec;
}

std::string BuildReplyLogInsertSQL(const TTestReplyLogRec& Rec) {
  std::string sql = ReplyLogInsertTemplate;
  sql = ReplaceText(sql, "{ReplyLogID}", IntToStr(Rec.ReplyLogID));
  sql = ReplaceText(sql, "{HistoryID}", IntToStr(Rec.HistoryID));
  sql = ReplaceText(sql, "{AllTestID}", IntToStr(Rec.AllTestID));
  sql = ReplaceText(sql, "{ChildTableID}", IntToStr(Rec.ChildTableID));
  // The two "?" are bound by position. Answer comes before Reply in the column list, and
  // ReplyLogParams must return them in that same order.
  sql = ReplaceText(sql, "{Answer}", "?");
  sql = ReplaceText(sql, "{Reply}", "?");
  sql = ReplaceText(sql, "{Score}", FloatToStr(Rec.Score));
  sql = ReplaceText(sql, "{UserScore}", FloatToStr(Rec.UserScore));
  // IsRight is stored as text and read back through TextToBool in GetRepliesOfHistory.
  sql = ReplaceText(sql, "{IsRight}", BoolToText(Rec.IsRight));
  // The name comes back from the posted form, so it is quoted like any text
  // even though the page only ever carries the program's own table names;
  // filled last so that nothing in it is taken for a placeholder.
  sql = ReplaceText(sql, "{ChildTableName}", QuoteSQL(Rec.ChildTableName));
  return sql;
}

TArrPChar ReplyLogParams(const TTestReplyLogRec& Rec) { return {StoredText(Rec.Answer), StoredText(Rec.Reply)}; }

int AddReplyLogOn(TLanBs_Base& Db, const TTestReplyLogRec& Rec) {
  // Working on a copy leaves the caller's Rec unchanged while the new key is set.
  TTestReplyLogRec row = Rec;
  // The maximum is read on the same connection as the insert. Inside AddReplyLogs' transaction,
  // each call therefore sees the rows just added: on an empty table the keys come out 1, 2, 3 and
  // so on.
  row.ReplyLogID = Db.GetTableMaxID("ReplyLog", "ReplyLogID") + 1;
  Db.ExecSQLParams(BuildReplyLogInsertSQL(row), ReplyLogParams(row));
  return row.ReplyLogID;
}

void AddReplyLogsOn(TLanBs_Base& Db, const TTestUserReplyArr& Replies, int HistoryID) {
  // Keys are assigned one call after another, so ReplyLogID follows array order.
  // GetRepliesOfHistory and ReadReplies rely on this when they sort by ReplyLogID.
  for (const auto& reply : Replies) AddReplyLogOn(Db, MakeReplyLogRec(reply, HistoryID));
}

int TTestReplyLog::GetMaxID() { return GetTableMaxID("ReplyLog", "ReplyLogID"); }

void TTestReplyLog::AddReplyLogs(const TTestUserReplyArr& Replies, int HistoryID) {
  // All rows are inserted in one transaction. The catch rolls back before rethrowing, so a partial
  // log is never committed.
  BeginTransaction();
  try {
    AddReplyLogsOn(*this, Replies, HistoryID);
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
}

int TTestReplyLog::AddReplyLog(const TTestReplyLogRec& Rec) { return AddReplyLogOn(*this, Rec); }

TStyleIDArr TTestReplyLog::GetStylesOfHistory(int HistoryID) {
  // DISTINCT is needed because a group question logs one row per item, and each of those rows
  // joins to the same AllTest style.
  auto ds =
      GetDataSet(Format("SELECT DISTINCT A.[StyleID] FROM [AllTest] A INNER JOIN [ReplyLog] B  ON "
                        "A.[AllTestID]=B.[AllTestID] WHERE B.[HistoryID]=%d ORDER BY A.[StyleID]",
                        HistoryID));
  TStyleIDArr ids;
  for (ds->First(); !ds->Eof(); ds->Next()) ids.push_back(ds->Fields(0).AsInteger());
  return ids;
}

std::string TTestReplyLog::GetTestIDsOfStyle(int HistoryID, int StyleID) {
  auto ds =
      GetDataSet(Format("SELECT A.[AllTestID] FROM [AllTest] A INNER JOIN [ReplyLog] B  ON "
                        "A.[AllTestID]=B.[AllTestID] WHERE A.[StyleID]=%d AND B.[HistoryID]=%d",
                        StyleID, HistoryID));
  std::string ids;
  // A group question with two logged items appears twice, e.g. "12,12,15".
  for (ds->First(); !ds->Eof(); ds->Next()) {
    if (!ids.empty()) ids += ",";
    ids += ds->Fields(0).AsString();
  }
  return ids;
}

TLoggedReplyArr TTestReplyLog::GetRepliesOfHistory(int HistoryID) {
  // LEFT JOIN: a reply whose question has left the bank still counted in the
  // marking and is still part of the test's result.
  auto ds = GetDataSet(Format(
      "SELECT B.[AllTestID],B.[ChildTableName],B.[ChildTableID],B.[Answer],B.[Reply],B.[Score],"
      "B.[UserScore],A.[StyleID],B.[IsRight] FROM [ReplyLog] B LEFT JOIN [AllTest] A ON A.[AllTestID]=B.[AllTestID] "
      "WHERE B.[HistoryID]=%d ORDER BY B.[ReplyLogID]",
      HistoryID));
  TLoggedReplyArr replies;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TLoggedReplyRec rec;
    // The field positions follow the SELECT list: 0 to 6 come from ReplyLog, 7 is the bank's
    // StyleID, and 8 is IsRight.
    rec.Reply.AllTestID = ds->Fields(0).AsInteger();
    rec.Reply.ChildTableName = ds->Fields(1).AsString();
    rec.Reply.ChildTableID = ds->Fields(2).AsInteger();
    rec.Reply.Answer = ds->Fields(3).AsString();
    rec.Reply.Reply = ds->Fields(4).AsString();
    rec.Reply.Score = ds->Fields(5).AsFloat();
    rec.Reply.UserScore = ds->Fields(6).AsFloat();
    // With the LEFT JOIN, a question no longer in AllTest yields a null StyleID. That null is what
    // marks the reply as out of the bank.
    rec.InBank = !ds->Fields(7).IsNull();
    rec.Reply.StyleID = rec.InBank ? ds->Fields(7).AsInteger() : 0;
    // Right as the marking, or the learner's own judgement, found it then.
    rec.Reply.IsRight = TextToBool(ds->Fields(8).AsString());
    replies.push_back(std::move(rec));
  }
  return replies;
}

void TTestReplyLog::GetRepliedSubjects(TTestSubjectArr& Subjects) {
  // The list is rebuilt from scratch, and the pseudo-subject -1 always comes first.
  // GetRightRateSeries reads -1 as "all tests".
  Subjects.clear();
  TTestSubjectRec all;
  all.SbjID = -1;
  all.Subject = "全部试题";
  Subjects.push_back(all);
  // The inner joins keep only subjects that still have bank questions with logged replies. A reply
  // whose question has left the bank counts for no subject here.
  auto ds = GetDataSet(
      "SELECT DISTINCT A.[SbjID],A.[Subject] FROM [Subject] A INNER JOIN [AllTest] B ON "
      "A.[SbjID]=B.[SbjID] INNER JOIN [ReplyLog] C ON B.[AllTestID]=C.[AllTestID] ORDER BY "
      "A.[SbjID]");
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TTestSubjectRec s;
    s.SbjID = ds->Fields(0).AsInteger();
    s.Subject = Trim(ds->Fields(1).AsString());
    Subjects.push_back(s);
  }
}

void TTestReplyLog::GetRightRateSeries(int SbjID, TTestRightRateArr& Series) {
  // For -1, the query sums the History totals per ReplyDate. For a subject, it sums the ReplyLog
  // rows of that subject's questions, grouped by the test's ReplyDate. Multiplying by 1.00 makes
  // SQLite return the sums as real numbers.
  const std::string sql = SbjID == -1
                              ? std::string(
                                    "SELECT 1.00*SUM([UserScore]) AS [UserScore],1.00*SUM([Score]) AS "
                                    "[Score],ReplyDate FROM [History] GROUP BY [ReplyDate]")
                              : Format(
                                    "SELECT 1.00*SUM(A.[UserScore]) AS [UserScore],1.00*SUM(A.[Score]) AS "
                                    "[Score],B.[ReplyDate] AS ReplyDate FROM [ReplyLog] A INNER JOIN [History] B "
                                    "ON A.[HistoryID]=B.[HistoryID] INNER JOIN [AllTest] C ON "
                                    "A.[AllTestID]=C.[AllTestID] WHERE C.[SbjID]=%d GROUP BY B.[ReplyDate]",
                                    SbjID);
  auto ds = GetDataSet(sql);
  // Series is cleared only after the query has run.
  Series.clear();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TTestRightRateRec r;
    r.UserScore = ds->FieldByName("UserScore").AsFloat();
    r.Score = ds->FieldByName("Score").AsFloat();
    r.ReplyDate = TextToDateTime(ds->FieldByName("ReplyDate").AsString());
    Series.push_back(r);
  }
}
