// clsExamPlan: reading and writing the one row of ExamPlan.
#include "storage/clsExamPlan.h"

#include <cstdio>

#include "storage/clsBankSchema.h"
#include "storage/clsLanDataSet.h"
#include "storage/clsLearnerDataVersion.h"

TExamPlanRec TExamPlan::Read() {
  TExamPlanRec plan;
  auto has =
      GetDataSetParams("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", {ExamPlanTableName});
  if (has->RecordCount() == 0) return plan;
  auto rows = GetDataSet("SELECT [ExamDate],[TargetRate] FROM [ExamPlan] ORDER BY [ExamPlanID] LIMIT 1");
  rows->First();
  if (rows->Eof()) return plan;
  const std::string text = Trim(rows->Fields(0).AsString());
  int y = 0, m = 0, d = 0;
  TDateTime day = 0;
  // Written by Write only, but a backup could carry anything: a text that is
  // no day is no date.
  if (text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 && TryEncodeDate(y, m, d, day))
    plan.ExamDate = day;
  const int target = rows->Fields(1).AsInteger();
  if (target >= 1 && target <= 100) plan.TargetRate = target;
  return plan;
}

void TExamPlan::Write(const TExamPlanRec& Plan) {
  BeginTransaction();
  try {
    ExecSQL(ExamPlanTableSQL());
    ExecSQLParams("INSERT OR REPLACE INTO [ExamPlan] ([ExamPlanID],[ExamDate],[TargetRate]) VALUES (1,?,?)",
                  {Plan.ExamDate > 0 ? FormatDateText(Plan.ExamDate) : std::string(), IntToStr(Plan.TargetRate)});
    Commit();
  } catch (...) {
    Rollback();
    throw;
  }
  LearnerDataChanged();
}
