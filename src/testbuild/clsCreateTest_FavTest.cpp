// clsCreateTest_FavTest: pages of questions chosen in a list.
#include "testbuild/clsCreateTest_FavTest.h"

#include "shell/clsHash.h"
#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsCreateTest_Assembly.h"

// Groups are keyed by the decimal text of StyleID. For example, rows (style 2, id 5) and (style 2,
// id 9) give one group for style 2 with AllTestIDs "5,9".
TStyleID_AllTestIDsArr GroupByStyle(const TFavTestArr& Tests) {
  THash<TStyleID_AllTestIDsRec> Groups;
  for (const TFavTestRec& T : Tests) {
    std::string Key = IntToStr(T.StyleID);
    // Only later rows of a style add a comma, so the list never starts with one.
    if (TStyleID_AllTestIDsRec* G = Groups.Find(Key)) {
      G->AllTestIDs += "," + IntToStr(T.AllTestID);
    } else {
      Groups.Put(Key, TStyleID_AllTestIDsRec{T.StyleID, IntToStr(T.AllTestID)});
    }
  }
  TStyleID_AllTestIDsArr Out;
  for (size_t i = 0; i < Groups.Count(); ++i) Out.push_back(Groups.At(i));
  return Out;
}

std::string TCreateTest_FavTest::CreateTest(const TFavTestArr& Tests, const std::string& Caption) {
  TMainDbShare Share;
  TTestStyle Styles;
  TTestNumberRec Num;
  std::string Sections;
  // The same Num goes to each style's section in turn.
  for (const TStyleID_AllTestIDsRec& Group : GroupByStyle(Tests)) {
    TStyleQuery Query;
    Query.Kind = TStyleQuery::sqByIDs;
    Query.IDs = Group.AllTestIDs;
    Sections += BuildStyleSection(Styles, Group.StyleID, Query, Num);
  }
  // Unlike a chapter page, an empty list does not abort: it is built with whatever Sections holds,
  // even "".
  return BuildTestPage(Caption, Sections);
}
