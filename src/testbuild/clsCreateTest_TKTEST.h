// clsCreateTest_TKTEST: the section of a test page holding the fill-in
// questions (填空题) of one style.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "testbuild/clsCreateTest.h"

/// The select head of the fill-in questions; the WHERE forms of prgSQL follow it.
extern const char* const TKTESTSelectHead;

class TCreateTest_TKTEST : public TCreateTest {
 public:
  /// The questions of Num.StyleID among the comma list IDs, in bank order.
  std::string CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num);
  /// The chapter's questions of Num.StyleID in bank order; Extra is "" or a
  /// condition starting with " AND " on AllTest columns.
  std::string CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra);
  /// At most StyleNum.Count questions of StyleNum.StyleID in random order.
  std::string CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num);
  /// The questions of a query built on TKTESTSelectHead, texts trimmed; reports
  /// progress "正在生成填空题...". Database errors propagate.
  TTKTestArr ReadTests(const std::string& SQL);
  /// The style section: header and questions. An empty Tests gives "" and
  /// leaves Num as it was.
  std::string RenderTests(const TTKTestArr& Tests, TTestNumberRec& Num);
};
