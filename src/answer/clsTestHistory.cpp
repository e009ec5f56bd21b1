// clsTestHistory: the store of saved tests (table History).
#include "answer/clsTestHistory.h"

#include <cmath>

#include "shell/prg.h"
#include "testbuild/prgSQL.h"

namespace {

// Each brace placeholder is filled by plain text replacement in BuildHistoryInsertSQL. The
// template already wraps every text column in single quotes, so the filled values go in without
// outer quotes of their own.
const char* const HistoryInsertTemplate =
    "INSERT INTO [History] ([HistoryID],[Caption],[TestNum],[RightTestNum],[ReplyStartTime],"
    "[ReplyEndTime],[OldHistoryID],[Cptid],[TestKind],[Score],[UserScore],[ReplyDate]) VALUES "
    "({HistoryID},'{Caption}',{TestNum},{RightTestNum},'{ReplyStartTime}','{ReplyEndTime}',"
    "{OldHistoryID},{Cptid},{TestKind},{Score},{UserScore},'{ReplyDate}')";

// These are the nine columns FillList reads by name. Every list query appends its own WHERE and
// ORDER BY to this prefix, so a field added to the show row must also be selected here.
const char* const ListColumns =
    "SELECT [HistoryID],[Caption],[TestNum],[RightTestNum],[ReplyStartTime],[ReplyEndTime],"
    "[Score],[UserScore],[ReplyDate] FROM [History]";

}  // namespace

std::string FormatFixed(double Value, int Decimals, int Width) {
  // printf rounds an exact binary half to even (12.5 -> "12"); the list and
  // the result page have always shown such halves rounded up.
  const double scale = std::pow(10.0, Decimals);
  // Worked example: Value 12.5 with Decimals 0 and Width 4 gives scale 1 and std::round 13,
  // printed as "  13". With Decimals 2, 3.125 becomes 312.5, then 313, then 3.13.
  const double rounded = std::round(Value * scale) / scale;
  return Format("%*.*f", Width, Decimals, rounded);
}

std::string BuildHistoryInsertSQL(int HistoryID, const TTestHistoryRec& Rec) {
  std::string sql = HistoryInsertTemplate;
  sql = ReplaceText(sql, "{HistoryID}", IntToStr(HistoryID));
  sql = ReplaceText(sql, "{TestNum}", IntToStr(Rec.TestNum));
  sql = ReplaceText(sql, "{RightTestNum}", IntToStr(Rec.RightTestNum));
  sql = ReplaceText(sql, "{ReplyStartTime}", FormatDateTimeText(Rec.ReplyStartTime));
  sql = ReplaceText(sql, "{ReplyEndTime}", FormatDateTimeText(Rec.ReplyEndTime));
  sql = ReplaceText(sql, "{OldHistoryID}", IntToStr(Rec.OldHistoryID));
  sql = ReplaceText(sql, "{Cptid}", IntToStr(Rec.CptID));
  // TestKind is stored as its integer value and ReadHistory casts it back, so the order of the
  // enum's members is part of the stored data.
  sql = ReplaceText(sql, "{TestKind}", IntToStr(static_cast<int>(Rec.TestKind)));
  sql = ReplaceText(sql, "{Score}", FloatToStr(Rec.Score));
  sql = ReplaceText(sql, "{UserScore}", FloatToStr(Rec.UserScore));
  sql = ReplaceText(sql, "{ReplyDate}", FormatDateText(Rec.ReplyDate));
  // Last, so that a caption holding a brace placeholder stays as it is.
  sql = ReplaceText(sql, "{Caption}", QuoteSQL(Rec.Caption));
  return sql;
}

int AddHistoryOn(TLanBs_Base& Db, const TTestHistoryRec& Rec) {
  // GetMaxID reports 0 for an empty table, so the first key is 1.
  const int id = Db.GetTableMaxID("History", "HistoryID") + 1;
  Db.ExecSQL(BuildHistoryInsertSQL(id, Rec));
  return id;
}

TTestHistory_ShowRec FormatHistoryShowRec(int HistoryID, const std::string& Caption, int TestNum,
                                          TDateTime ReplyStartTime, TDateTime ReplyEndTime, double Score,
                                          double UserScore, TDateTime ReplyDate) {
  TTestHistory_ShowRec row;
  row.HistoryID = HistoryID;
  row.Caption = Caption;
  row.TestNum = Format("%d题", TestNum);

  // TDateTime counts days, so the difference times 86400 gives seconds. Example: a difference of
  // 0.01 day is 864 s; over 20 questions that is 43.2, shown as "  43".
  const TDateTime used = ReplyEndTime - ReplyStartTime;
  const double seconds = used * 86400.0;
  const double perTest = TestNum != 0 ? seconds / TestNum : 0.0;
  row.Speed = FormatFixed(perTest, 0, 4) + "秒/题";

  // Example: UserScore 8 of Score 10 gives 80, shown as "80.00".
  const double rate = Score != 0 ? UserScore * 100.0 / Score : 0.0;
  row.RightRate = FormatFixed(rate, 2, 4) + "%";

  int h = 0, m = 0, s = 0, ms = 0;
  // DecodeTime splits the duration as if it were a time of day. Example: 1 h 5 min 7 s gives h=1,
  // m=5, s=7, which is shown as 65 minutes and 7 seconds.
  DecodeTime(used, h, m, s, ms);
  row.UseTime = Format("%d分%d秒", h * 60 + m, s);

  row.ReplyDate = FormatDateCN(ReplyDate);
  row.ScoreText = FormatFixed(UserScore, 2) + "/" + FormatFixed(Score, 2);
  // h, m, s and ms are reused here for the clock time at which the test ended.
  DecodeTime(ReplyEndTime, h, m, s, ms);
  row.EndTime = Format("%02d:%02d", h, m);
  return row;
}

std::string BuildFindHistoryCondition(const THistory_FindOptionRec& Option) {
  std::string cond;
  // Each part starts with a blank so it can follow "WHERE" directly. KeywordPattern supplies the
  // whole LIKE operand.
  if (Option.Options & hfoCaption) cond += Format(" [Caption] LIKE %s", KeywordPattern(Option.KeyWord));
  if (Option.Options & hfoDate) {
    // AND is added only when the caption part was written first.
    if (!cond.empty()) cond += " AND ";
    const std::string first = "'" + FormatDateText(Option.FirstDay) + "'";
    const std::string last = "'" + FormatDateText(Option.LastDay) + "'";
    // The formatted date texts are compared, not the moments. Two moments on the same day
    // therefore produce the single-day equality form.
    if (first != last) cond += Format(" DATE([ReplyDate])>=DATE(%s) AND DATE([ReplyDate])<=DATE(%s)", first, last);
    else
      cond += Format(" DATE([ReplyDate])=DATE(%s)", first);
  }
  return cond;
}

int TTestHistory::GetMaxID() { return GetTableMaxID("History", "HistoryID"); }

int TTestHistory::AddHistory(const TTestHistoryRec& Rec) { return AddHistoryOn(*this, Rec); }

void TTestHistory::ReadHistory(int HistoryID, TTestHistoryRec& Rec) {
  // Only three columns are read, so the other fields of Rec keep whatever the caller put there.
  auto ds = GetDataSet(Format("SELECT [CptID],[TestKind],[Caption] FROM [History] WHERE [HistoryID]=%d", HistoryID));
  if (ds->Eof()) return;
  Rec.HistoryID = HistoryID;
  Rec.CptID = ds->FieldByName("CptID").AsInteger();
  Rec.TestKind = static_cast<TTestKind>(ds->FieldByName("TestKind").AsInteger());
  Rec.Caption = Trim(ds->FieldByName("Caption").AsString());
}

void TTestHistory::ListAllHistory(TTestHistory_ShowArr& List) {
  FillList(std::string(ListColumns) + " ORDER BY [HistoryID] DESC", List);
}

void TTestHistory::ListHistoryOfDay(TDateTime Day, TTestHistory_ShowArr& List) {
  // DATE() is applied to both sides, so a ReplyDate stored with a time part still matches its day.
  FillList(Format("%s WHERE DATE([ReplyDate])=DATE(%s) ORDER BY [HistoryID] DESC", ListColumns,
                  "'" + FormatDateText(Day) + "'"),
           List);
}

std::vector<int> TTestHistory::ListYears() {
  std::vector<int> years;
  // The year comes from the first four characters of the stored date text, written as "yyyy-mm-dd"
  // by BuildHistoryInsertSQL. Text that does not start with digits casts to 0 and is dropped
  // below.
  auto ds = GetDataSet(
      "SELECT DISTINCT CAST(SUBSTR([ReplyDate],1,4) AS INTEGER) AS [Year] FROM [History] "
      "WHERE [ReplyDate] IS NOT NULL ORDER BY [Year] DESC");
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const int year = ds->FieldByName("Year").AsInteger();
    if (year > 0) years.push_back(year);
  }
  return years;
}

void TTestHistory::ListFoundHistory(const THistory_FindOptionRec& Option, TTestHistory_ShowArr& List) {
  FillList(Format("%s WHERE %s ORDER BY [HistoryID] DESC", ListColumns, BuildFindHistoryCondition(Option)), List);
}

void TTestHistory::FillList(const std::string& SQL, TTestHistory_ShowArr& List) {
  auto ds = GetDataSet(SQL);
  // An empty result returns before clear, so the caller's earlier list stays on screen.
  if (ds->Eof()) return;
  List.clear();
  for (ds->First(); !ds->Eof(); ds->Next()) {
    // The field names here must match ListColumns. Each stored time text is parsed back to
    // TDateTime before formatting.
    List.push_back(FormatHistoryShowRec(
        ds->FieldByName("HistoryID").AsInteger(), ds->FieldByName("Caption").AsString(),
        ds->FieldByName("TestNum").AsInteger(), TextToDateTime(ds->FieldByName("ReplyStartTime").AsString()),
        TextToDateTime(ds->FieldByName("ReplyEndTime").AsString()), ds->FieldByName("Score").AsFloat(),
        ds->FieldByName("UserScore").AsFloat(), TextToDateTime(ds->FieldByName("ReplyDate").AsString())));
  }
}
