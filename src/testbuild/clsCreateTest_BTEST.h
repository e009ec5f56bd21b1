// clsCreateTest_BTEST: the section of a test page holding the shared-option
// groups (B型题) of one style — one list of options A-F, then several items,
// each answered with a drop-down of letters, with one tool bar per group.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "testbuild/clsCreateTest.h"

/// The select head of the shared-option groups.
extern const char* const BTESTSelectHead;

class TCreateTest_BTEST : public TCreateTest {
 public:
  /// As the single-stem builders; a random Count counts groups, not items.
  std::string CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num);
  std::string CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra);
  std::string CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num);
  /// The groups of a query built on BTESTSelectHead, each with its items in
  /// ItemOrder; reports progress "正在生成B型题...".
  TBTestArr ReadTests(const std::string& SQL);
  /// The items of one group in ItemOrder (empty when it has none).
  TBTestItemArr ReadItems(int BTestID);
  /// The style section; "" for no group (Num untouched). A group without
  /// items is left out, as it has nothing to answer.
  std::string RenderTests(const TBTestArr& Tests, TTestNumberRec& Num);
  /// Header with "（n-m题共用备选答案）", the escaped heading (if any) and the
  /// option list (unescaped: shared options may carry markup).
  std::string BuildGroupHeader(const TBTestRec& Group, int FirstNo);
  /// "5．B；6．D" for items numbered from FirstNo; "" for no items.
  std::string BuildGroupAnswer(const TBTestItemArr& Items, int FirstNo) const;
  /// One drop-down row: the item's reply name, its _Color span and title.
  std::string BuildSelectRow(const TItemNameInfoRec& Info, const std::string& TitleHTML);

 private:
  std::string RenderGroup(const TBTestRec& Group, TTestNumberRec& Num);
};
