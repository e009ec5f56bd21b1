// clsCreateTest_Assembly: what every test-page assembler shares — running the
// builder of a style's question type for one section, and pouring the
// sections into the page template Model/Test.html.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "testbuild/clsCreateTest.h"

class TTestStyle;

/// How one style section chooses its questions.
struct TStyleQuery {
  enum TKind { sqByIDs, sqByChapter, sqRandom };
  TKind Kind = sqByChapter;
  std::string IDs;    // sqByIDs: comma list of AllTestIDs
  int CptID = 0;      // sqByChapter
  int Count = 0;      // sqRandom: at most this many questions (groups)
  std::string Extra;  // sqByChapter, sqRandom: "" or " AND (...)"
};

/// Sets Num.StyleID, creates the builder of the style's type, runs the query
/// and returns the section ("" when the style yields nothing). A StyleID
/// missing from the Style table has no type and yields nothing; a type value
/// outside the seven aborts with "对题型ATestStyleType=%d不能进行判断，请检查".
std::string BuildStyleSection(TTestStyle& Styles, int StyleID, const TStyleQuery& Query, TTestNumberRec& Num);

/// The page: Model/Test.html of Globe->MenuPath with "[LocalPath]" (the URL
/// of Menu/), "[TestCaption]" and "[AllTestHTML]" put in, in one pass (texts
/// inside questions are never scanned for placeholders). A missing template
/// throws EInOutError.
std::string BuildTestPage(const std::string& Caption, const std::string& AllTestHTML);
