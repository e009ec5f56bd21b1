// clsCreateTest_SQL: turns the learner's test conditions (range, subjects,
// sources, styles) into the extra WHERE text of a simulated exam or a
// filtered chapter. Only numbers and the program's own condition texts reach
// the SQL.
#pragma once

#include <cstdint>
#include <string>

#include "shell/dtTest.h"

class TCreateTest_SQL {
 public:
  /// "" (all), "TestedNum=0", "(IsRight='FALSE') AND (TestedNum>0)",
  /// "Star>0", "IsFav='TRUE'" for the ranges 0-4; any other value aborts
  /// with "不能处理ATestRang=%d".
  std::string GetTestRangCondition(uint8_t TestRang) const;
  /// Decimal ids joined by ","; "" for none.
  std::string GetSourceIDs(const TTestSourceArr& Sources) const;
  std::string GetSubjectIDs(const TTestSubjectArr& Subjects) const;
  std::string GetStyleIDs(const TTestStyleArr& Styles) const;
  /// " AND ([SrcID] IN (..))" if toSource, then " AND ([SbjID] IN (..))" if
  /// toSubject, then " AND (<range>)" if toTestRang (nothing for the range
  /// "all"); "" when no bit is set.
  std::string GetSimulateExamWhere(const TSimulateExamRec& Exam) const;
  /// " AND ([StyleID] IN (..))" if toStyle, then " AND (<range>)" if toTestRang.
  std::string GetFilterWhere(const TTestFilter& Filter) const;

 private:
  std::string RangWhere(uint8_t TestRang) const;
};
