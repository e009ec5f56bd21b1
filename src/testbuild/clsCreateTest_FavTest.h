// clsCreateTest_FavTest: the page of the questions chosen in a question list
// (favourites, starred questions, search results) — one section per style.
#pragma once

#include <string>

#include "shell/dtTest.h"

/// The list rows grouped by StyleID, the groups in text order of the decimal
/// StyleID (10 before 2), each with its AllTestIDs in row order.
TStyleID_AllTestIDsArr GroupByStyle(const TFavTestArr& Tests);

class TCreateTest_FavTest {
 public:
  /// One section per style of GroupByStyle, questions in bank order within
  /// it, headed Caption ("模拟考试" for the lists' own tests). No rows: a
  /// page without questions.
  std::string CreateTest(const TFavTestArr& Tests, const std::string& Caption = SimulateExamCaption);
};

/// The starred list's test: the same page.
class TCreateTest_StarTest : public TCreateTest_FavTest {};
/// The search result's test: the same page.
class TCreateTest_FindTest : public TCreateTest_FavTest {};
