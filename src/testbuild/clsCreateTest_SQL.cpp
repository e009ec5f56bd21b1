// clsCreateTest_SQL: extra conditions of simulated exams and filtered chapters.
#include "testbuild/clsCreateTest_SQL.h"

#include "shell/prg.h"

// The switch has no default, so any value outside the five named ranges falls through to the
// abort.
std::string TCreateTest_SQL::GetTestRangCondition(uint8_t TestRang) const {
  switch (TestRang) {
    case trAll: return "";
    case trNew: return "TestedNum=0";
    case trWrong: return "(IsRight='FALSE') AND (TestedNum>0)";
    case trStar: return "Star>0";
    case trFav: return "IsFav='TRUE'";
  }
  ShowFmtAndAbort("不能处理ATestRang=%d", static_cast<int>(TestRang));
}

// This joins the ids that the projection picks out of each item. For example, sources with SrcID 3
// and 8 give "3,8", and an empty array gives "".
template <typename Arr, typename Get>
static std::string JoinIDs(const Arr& Items, Get ID) {
  std::string Out;
  for (const auto& Item : Items) {
    if (!Out.empty()) Out += ",";
    Out += IntToStr(ID(Item));
  }
  return Out;
}

std::string TCreateTest_SQL::GetSourceIDs(const TTestSourceArr& Sources) const {
  return JoinIDs(Sources, [](const TTestSourceRec& R) { return R.SrcID; });
}

std::string TCreateTest_SQL::GetSubjectIDs(const TTestSubjectArr& Subjects) const {
  return JoinIDs(Subjects, [](const TTestSubjectRec& R) { return R.SbjID; });
}

std::string TCreateTest_SQL::GetStyleIDs(const TTestStyleArr& Styles) const {
  return JoinIDs(Styles, [](const TTestStyleRec& R) { return R.StyleID; });
}

// " AND (<range>)"; the range "all" has no condition, and an empty pair of
// brackets would not be valid SQL.
std::string TCreateTest_SQL::RangWhere(uint8_t TestRang) const {
  // Empty means the range "all", which adds nothing to the WHERE text.
  std::string Condition = GetTestRangCondition(TestRang);
  if (Condition.empty()) return "";
  return Format(" AND (%s)", Condition);
}

std::string TCreateTest_SQL::GetSimulateExamWhere(const TSimulateExamRec& Exam) const {
  std::string Where;
  // Each set option bit appends its own AND clause, in this order. For example, toSubject and
  // toTestRang with subjects 4 and 6 and trNew give " AND ([SbjID] IN (4,6)) AND (TestedNum=0)".
  if (Exam.Options & toSource) Where += Format(" AND ([SrcID] IN (%s))", GetSourceIDs(Exam.Sources));
  if (Exam.Options & toSubject) Where += Format(" AND ([SbjID] IN (%s))", GetSubjectIDs(Exam.Subjects));
  if (Exam.Options & toTestRang) Where += RangWhere(Exam.TestRang);
  return Where;
}

std::string TCreateTest_SQL::GetFilterWhere(const TTestFilter& Filter) const {
  std::string Where;
  // The same scheme is used for a filter, with styles in place of sources and subjects.
  if (Filter.Options & toStyle) Where += Format(" AND ([StyleID] IN (%s))", GetStyleIDs(Filter.Styles));
  if (Filter.Options & toTestRang) Where += RangWhere(Filter.TestRang);
  return Where;
}
