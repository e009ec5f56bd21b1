// clsCreateTest_History: the page of a past test shown again.
#pragma once

#include <string>

#include "shell/dtTest.h"

class TCreateTest_History {
 public:
  /// The past test's styles in ascending StyleID. A chapter practice shows
  /// the chapter's questions of those styles as they are now; any other kind
  /// shows exactly the questions the test held, in bank order. Headed by the
  /// past test's own caption, so that a chapter, a notebook re-take or an
  /// exam each shows as what it was ("模拟考试" when the row has none). A
  /// missing history row gives a page without questions.
  std::string CreateTest(int HistoryID);
};
