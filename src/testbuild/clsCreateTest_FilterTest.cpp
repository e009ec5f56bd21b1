// clsCreateTest_FilterTest: filtered chapter pages.
#include "testbuild/clsCreateTest_FilterTest.h"

#include "storage/clsLanBs_Main.h"
#include "testbuild/clsCreateTest_Chapter.h"
#include "testbuild/clsCreateTest_SQL.h"

std::string TCreateTest_FilterTest::CreateTest(int CptID, const TTestFilter& Filter) {
  TMainDbShare Share;
  // A filter with no option bit set gives "", and the page is then the plain chapter page.
  std::string Extra = TCreateTest_SQL().GetFilterWhere(Filter);
  return ChapterPage(CptID, BuildChapterSections(CptID, Extra));
}
