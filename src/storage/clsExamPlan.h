// clsExamPlan: the learner's exam date and target rate of right answers, kept
// in the bank (table ExamPlan, one row) so that backups carry them with the
// rest of the learner's data.
#pragma once

#include <string>

#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"

/// The default target: the share of questions right at their last attempt
/// that the learner aims to reach by the exam, in percent.
constexpr int DefaultTargetRate = 60;

struct TExamPlanRec {
  TDateTime ExamDate = 0;  // the day of the exam; 0 when none is set
  int TargetRate = DefaultTargetRate;
};

class TExamPlan : public TLanBs_Main {
 public:
  /// The stored plan; a bank without the table or with no date gives
  /// ExamDate 0 and the default target. A stored date that cannot be read
  /// counts as none. Throws ESQLiteException.
  TExamPlanRec Read();
  /// Stores Plan (ExamDate 0 clears the date), creating the table when the
  /// bank lacks it, and counts a change of the learner's data. The caller
  /// has checked the values. Throws ESQLiteException; nothing changes then.
  void Write(const TExamPlanRec& Plan);
};
