// clsCreateTest_A3TEST: the section of a test page holding the case groups
// (A3型题) of one style — one shared case text, then several choice items,
// each numbered, named and scored on its own, with one tool bar per group.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "testbuild/clsCreateTest.h"

/// The select head of the case groups; the WHERE forms of prgSQL follow it.
extern const char* const A3TESTSelectHead;

class TCreateTest_A3TEST : public TCreateTest {
 public:
  /// As the single-stem builders; a random Count counts groups, not items.
  std::string CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num);
  std::string CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra);
  std::string CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num);
  /// The groups of a query built on A3TESTSelectHead, each with its items in
  /// ItemOrder; reports progress "正在生成A3型题...".
  TA3TestArr ReadTests(const std::string& SQL);
  /// The items of one group in ItemOrder (empty when it has none).
  TA3TestItemArr ReadItems(int A3TestID);
  /// The style section; "" for no group (Num untouched). A group without
  /// items is left out, as it has nothing to answer.
  std::string RenderTests(const TA3TestArr& Tests, TTestNumberRec& Num);
  /// Header with "（n-m题共用题干）" and the escaped case text.
  std::string BuildGroupHeader(const TA3TestRec& Group, int FirstNo);
  /// "5．B；6．D；7．A" for items numbered from FirstNo; "" for no items.
  std::string BuildGroupAnswer(const TA3TestItemArr& Items, int FirstNo) const;

 private:
  std::string RenderGroup(const TA3TestRec& Group, TTestNumberRec& Num);
};
