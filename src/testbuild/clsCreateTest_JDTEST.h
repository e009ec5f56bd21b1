// clsCreateTest_JDTEST: the section of a test page holding the short-answer
// questions (简答题) of one style.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "testbuild/clsCreateTest.h"

/// The select head of the short-answer questions; the WHERE forms of prgSQL follow it.
extern const char* const JDTESTSelectHead;

class TCreateTest_JDTEST : public TCreateTest {
 public:
  /// The questions of Num.StyleID among the comma list IDs, in bank order.
  std::string CreateTestByIDs(const std::string& IDs, TTestNumberRec& Num);
  /// The chapter's questions of Num.StyleID in bank order; Extra is "" or a
  /// condition starting with " AND " on AllTest columns.
  std::string CreateTestByChapter(int CptID, TTestNumberRec& Num, const std::string& Extra);
  /// At most StyleNum.Count questions of StyleNum.StyleID in random order.
  std::string CreateTestRandom(const TStyleNumRec& StyleNum, const std::string& Extra, TTestNumberRec& Num);
  /// The questions of a query built on JDTESTSelectHead, texts trimmed; reports
  /// progress "正在生成简答题...". Database errors propagate.
  TJDTestArr ReadTests(const std::string& SQL);
  /// The style section: header and questions. An empty Tests gives "" and
  /// leaves Num as it was.
  std::string RenderTests(const TJDTestArr& Tests, TTestNumberRec& Num);
};
