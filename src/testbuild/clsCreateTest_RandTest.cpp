// clsCreateTest_RandTest: simulated exam pages.
#include "testbuild/clsCreateTest_RandTest.h"

#include "shell/prg.h"
#include "storage/clsLanBs_Main.h"
#include "storage/clsTestStyle.h"
#include "testbuild/clsCreateTest_Assembly.h"
#include "testbuild/clsCreateTest_SQL.h"

std::string TCreateTest_RandTest::CreateTest(const TSimulateExamRec& Exam) {
  TMainDbShare Share;
  // One condition text is computed once and shared by every style of the exam.
  std::string Extra = TCreateTest_SQL().GetSimulateExamWhere(Exam);
  TTestStyle Styles;
  TTestNumberRec Num;
  std::string Sections;
  // The sections follow the order of Exam.StyleNums, not StyleID order.
  for (const TStyleNumRec& StyleNum : Exam.StyleNums) {
    TStyleQuery Query;
    Query.Kind = TStyleQuery::sqRandom;
    Query.Count = StyleNum.Count;
    Query.Extra = Extra;
    Sections += BuildStyleSection(Styles, StyleNum.StyleID, Query, Num);
  }
  // The page aborts only when every style gave nothing.
  if (Sections.empty()) ShowInfoAndAbort("没有试题可以显示，请重新设置模拟考试的条件。");
  return BuildTestPage(SimulateExamCaption, Sections);
}
