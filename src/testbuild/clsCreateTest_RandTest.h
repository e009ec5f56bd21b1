// clsCreateTest_RandTest: the page of a simulated exam — questions drawn at
// random per style under the learner's conditions.
#pragma once

#include <string>

#include "shell/dtTest.h"

class TCreateTest_RandTest {
 public:
  /// Styles in the given order, each at most its count (groups for shared-
  /// stem styles). No question at all aborts with
  /// "没有试题可以显示，请重新设置模拟考试的条件。" (no page).
  std::string CreateTest(const TSimulateExamRec& Exam);
};
