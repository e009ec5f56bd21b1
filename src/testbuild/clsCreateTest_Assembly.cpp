// clsCreateTest_Assembly: style sections and the page frame.
#include "testbuild/clsCreateTest_Assembly.h"

#include <cassert>
#include <stdexcept>

#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "storage/clsTestStyle.h"
#include "testbuild/PageURL.h"
#include "testbuild/clsCreateTest_A3TEST.h"
#include "testbuild/clsCreateTest_ATEST.h"
#include "testbuild/clsCreateTest_BTEST.h"
#include "testbuild/clsCreateTest_JDTEST.h"
#include "testbuild/clsCreateTest_PDTEST.h"
#include "testbuild/clsCreateTest_TKTEST.h"
#include "testbuild/clsCreateTest_XTEST.h"

// One builder per section. Its constructor opens the bank, so the connection lives only for this
// call.
template <typename TBuilder>
static std::string RunBuilder(const TStyleQuery& Query, TTestNumberRec& Num) {
  TBuilder Builder;
  switch (Query.Kind) {
    case TStyleQuery::sqByIDs: return Builder.CreateTestByIDs(Query.IDs, Num);
    case TStyleQuery::sqByChapter: return Builder.CreateTestByChapter(Query.CptID, Num, Query.Extra);
    case TStyleQuery::sqRandom:
      // StyleID comes from Num, set just before by BuildStyleSection; Count comes straight from
      // the query.
      return Builder.CreateTestRandom(TStyleNumRec{Num.StyleID, Query.Count}, Query.Extra, Num);
  }
  // Reached only for a Kind value outside the three enumerators.
  assert(false && "unknown TStyleQuery kind");
  return "";
}

std::string BuildStyleSection(TTestStyle& Styles, int StyleID, const TStyleQuery& Query, TTestNumberRec& Num) {
  int Type;
  // An out_of_range from GetStyleType means the style is missing from the catalogue. The return
  // comes before Num.StyleID is assigned, so Num is left entirely untouched.
  try {
    Type = Styles.GetStyleType(StyleID);
  } catch (const std::out_of_range&) {
    // A question whose style was removed from the catalogue cannot be drawn.
    return "";
  }
  // This must precede the builder call: every builder filters its query and names its elements by
  // Num.StyleID.
  Num.StyleID = StyleID;
  switch (Type) {
    case ATEST: return RunBuilder<TCreateTest_ATEST>(Query, Num);
    case XTEST: return RunBuilder<TCreateTest_XTEST>(Query, Num);
    case PDTEST: return RunBuilder<TCreateTest_PDTEST>(Query, Num);
    case JDTEST: return RunBuilder<TCreateTest_JDTEST>(Query, Num);
    case TKTEST: return RunBuilder<TCreateTest_TKTEST>(Query, Num);
    case A3TEST: return RunBuilder<TCreateTest_A3TEST>(Query, Num);
    case BTEST: return RunBuilder<TCreateTest_BTEST>(Query, Num);
  }
  // A stored type value that none of the seven builders handles.
  ShowFmtAndAbort("对题型ATestStyleType=%d不能进行判断，请检查", Type);
}

std::string BuildTestPage(const std::string& Caption, const std::string& AllTestHTML) {
  assert(Globe && "the page template is found through Globe");
  // MenuPath is joined to "Model/Test.html" directly, with no separator added.
  std::string Template = LoadTextFile(Globe->MenuPath + "Model/Test.html");
  // All three placeholders are filled in one pass. A question text that contains "[TestCaption]"
  // or "[AllTestHTML]" is therefore left as it is.
  return FillTemplate(
      Template,
      {{"[LocalPath]", GetMenuURL()}, {TestCaptionPlaceholder, Caption}, {AllTestHTMLPlaceholder, AllTestHTML}});
}
