// ufrmTest_Star: where the starred list reads, unmarks and builds its test.
#include "windows/ufrmTest_Star.h"

#include "testbuild/clsCreateTest_StarTest.h"
#include "testbuild/clsTestAllTest.h"

const TMarkedListTexts TfrmTest_Star::StarTexts = {
    StarTestCaption,          "lvStarTest",   "btnUnStar", "取消星级", "请选择试题，再取消星级。",
    "是否要取消此题的星级？", "已经取消星级", tkStar};

TfrmTest_Star::TfrmTest_Star() { Caption = StarTexts.Caption; }

TTestSubjectArr TfrmTest_Star::ReadSubjectTabs() { return TTestAllTest().GetStarSubjects(); }

int TfrmTest_Star::CountMarked(int SbjID) { return TTestAllTest().CountStarTests(SbjID); }

TFavTestArr TfrmTest_Star::ReadMarkedPage(int Page, int SbjID) {
  return TTestAllTest().GetStarTestPage(Page, TestListPageSize, SbjID);
}

void TfrmTest_Star::Unmark(int AllTestID) { TTestAllTest().SetStar(AllTestID, 0); }

std::string TfrmTest_Star::CreateTestPage(const TFavTestArr& Rows) { return TCreateTest_StarTest().CreateTest(Rows); }
