// clsReportError: reading and writing the ReportError table.
#include "feedback/clsReportError.h"

#include "shell/prg.h"

namespace {

// Moves TReportErrorRec between code and the ReportError table. Reads share this column list and
// ReadRow. Writes copy the record, set the key they own and fill a statement template with
// FillReportErrorSQL, then pass Answer, RightAnswer and OtherError separately to ExecSQLParams.
// SaveErrorReport chooses insert or update by IsNew, and an insert reads GetMaxID before it
// writes.
const char* const SelectColumns =
    "SELECT [ReportErrorID],[AllTestID],[Answer],[RightAnswer],[OtherError],[IsReport],[IsExport] "
    "FROM [ReportError]";

}  // namespace

// Every occurrence of a placeholder is replaced, and a template lacking one is left as it is; for
// ReportErrorID 7 and AllTestID 42 the insert gets VALUES (7,42,?,?,?,...) followed by the two
// flag texts.
std::string FillReportErrorSQL(const std::string& Template, const TReportErrorRec& Rec) {
  std::string sql = Template;
  sql = ReplaceText(sql, "{ReportErrorID}", IntToStr(Rec.ReportErrorID));
  sql = ReplaceText(sql, "{AllTestID}", IntToStr(Rec.AllTestID));
  sql = ReplaceText(sql, "{Answer}", "?");
  sql = ReplaceText(sql, "{RightAnswer}", "?");
  sql = ReplaceText(sql, "{OtherError}", "?");
  sql = ReplaceText(sql, "{IsReport}", BoolToText(Rec.IsReport));
  sql = ReplaceText(sql, "{IsExport}", BoolToText(false));
  return sql;
}

int TReportError::GetMaxID() { return GetTableMaxID("ReportError", "ReportErrorID"); }

void TReportError::DeleteByID(int ID) { ExecSQL(Format("DELETE FROM [ReportError] WHERE [ReportErrorID]=%d", ID)); }

// The field names must match SelectColumns; texts are trimmed, so a value saved with surrounding
// spaces reads back without them.
void TReportError::ReadRow(TLanDataSet& DS, TReportErrorRec& Rec) {
  Rec.ReportErrorID = DS.FieldByName("ReportErrorID").AsInteger();
  Rec.AllTestID = DS.FieldByName("AllTestID").AsInteger();
  Rec.Answer = Trim(DS.FieldByName("Answer").AsString());
  Rec.RightAnswer = Trim(DS.FieldByName("RightAnswer").AsString());
  Rec.OtherError = Trim(DS.FieldByName("OtherError").AsString());
  Rec.IsReport = DS.FieldByName("IsReport").AsBoolean();
  Rec.IsExport = DS.FieldByName("IsExport").AsBoolean();
}

// Only the current row is read, so when several rows share AllTestID just the first returned is
// used.
void TReportError::GetReportByAllTestID(int AllTestID, TReportErrorRec& Rec) {
  auto ds = GetDataSet(Format("%s WHERE [AllTestID]=%d", SelectColumns, AllTestID));
  if (ds->Eof()) {
    Rec.ReportErrorID = -1;
    return;
  }
  ReadRow(*ds, Rec);
}

void TReportError::GetAllReports(TReportErrorArr& List) {
  // Cleared first, so an empty table gives an empty list instead of leaving old entries in it.
  List.clear();
  auto ds = GetDataSet(SelectColumns);
  for (ds->First(); !ds->Eof(); ds->Next()) {
    TReportErrorRec rec;
    ReadRow(*ds, rec);
    List.push_back(rec);
  }
}

int TReportError::InsertReport(const TReportErrorRec& Rec) {
  TReportErrorRec rec = Rec;
  rec.ReportErrorID = GetMaxID() + 1;
  ExecSQLParams(FillReportErrorSQL(ReportErrorInsertTemplate, rec), {rec.Answer, rec.RightAnswer, rec.OtherError});
  return rec.ReportErrorID;
}

void TReportError::UpdateReportByID(const TReportErrorRec& Rec, int ID) {
  TReportErrorRec rec = Rec;
  // The key comes from ID; whatever ReportErrorID the caller put in Rec is overwritten on the
  // copy.
  rec.ReportErrorID = ID;
  ExecSQLParams(FillReportErrorSQL(ReportErrorUpdateByIDTemplate, rec), {rec.Answer, rec.RightAnswer, rec.OtherError});
}

void TReportError::UpdateReportByAllTestID(const TReportErrorRec& Rec, int AllTestID) {
  TReportErrorRec rec = Rec;
  // Every row with this AllTestID is overwritten, because the WHERE clause matches on the question
  // alone.
  rec.AllTestID = AllTestID;
  ExecSQLParams(FillReportErrorSQL(ReportErrorUpdateByAllTestIDTemplate, rec),
                {rec.Answer, rec.RightAnswer, rec.OtherError});
}

void SaveErrorReport(int AllTestID, const std::string& Answer, const std::string& RightAnswer, bool IsNew,
                     bool IsReport, const std::string& OtherError) {
  TReportErrorRec rec;
  rec.AllTestID = AllTestID;
  rec.Answer = Answer;
  rec.RightAnswer = RightAnswer;
  rec.OtherError = OtherError;
  rec.IsReport = IsReport;
  rec.IsExport = false;
  TReportError store;
  // With IsNew false and no row yet for AllTestID, the UPDATE matches nothing and no report is
  // stored.
  if (IsNew) store.InsertReport(rec);
  else
    store.UpdateReportByAllTestID(rec, AllTestID);
}
