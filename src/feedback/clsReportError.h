// clsReportError: the store of error reports (table ReportError), one report
// per question, and the rule that saves a report from a test page.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

/// The statement templates; {Answer}, {RightAnswer} and {OtherError} become
/// "?" and the three texts are bound in that order.
inline constexpr const char* ReportErrorInsertTemplate =
    "INSERT INTO [ReportError] ([ReportErrorID],[AllTestID],[Answer],[RightAnswer],[OtherError],"
    "[IsReport],[IsExport]) VALUES ({ReportErrorID},{AllTestID},{Answer},{RightAnswer},{OtherError},"
    "'{IsReport}','{IsExport}')";
inline constexpr const char* ReportErrorUpdateByIDTemplate =
    "UPDATE [ReportError] SET [AllTestID]={AllTestID},[Answer]={Answer},[RightAnswer]={RightAnswer},"
    "[OtherError]={OtherError},[IsReport]='{IsReport}',[IsExport]='{IsExport}' WHERE "
    "[ReportErrorID]={ReportErrorID}";
inline constexpr const char* ReportErrorUpdateByAllTestIDTemplate =
    "UPDATE [ReportError] SET [Answer]={Answer},[RightAnswer]={RightAnswer},[OtherError]={OtherError},"
    "[IsReport]='{IsReport}',[IsExport]='{IsExport}' WHERE [AllTestID]={AllTestID}";

/// Fills one of the templates above for Rec: the keys as numbers, the three
/// texts as "?", IsReport from Rec, IsExport always FALSE.
std::string FillReportErrorSQL(const std::string& Template, const TReportErrorRec& Rec);

class TReportError : public TLanBs_Main {
 public:
  /// Largest ReportErrorID, 0 when the table is empty.
  int GetMaxID() override;
  void DeleteByID(int ID) override;

  /// The first report of the question; Rec.ReportErrorID is -1 (and the rest
  /// untouched) when there is none. Texts are read back trimmed.
  void GetReportByAllTestID(int AllTestID, TReportErrorRec& Rec);
  /// Every report, in table order.
  void GetAllReports(TReportErrorArr& List);
  /// Stores Rec under a new key (GetMaxID() + 1), which is returned.
  int InsertReport(const TReportErrorRec& Rec);
  /// Overwrites the report with key ID (its question included).
  void UpdateReportByID(const TReportErrorRec& Rec, int ID);
  /// Overwrites the texts and flags of the report(s) of the question.
  void UpdateReportByAllTestID(const TReportErrorRec& Rec, int AllTestID);

 private:
  void ReadRow(TLanDataSet& DS, TReportErrorRec& Rec);
};

/// Stores a report from a test page: a new one (IsNew) is inserted, else the
/// question's report is updated by AllTestID. IsExport is always false.
void SaveErrorReport(int AllTestID, const std::string& Answer, const std::string& RightAnswer, bool IsNew,
                     bool IsReport, const std::string& OtherError);
