// ufrmTest_Star: the starred list "星级试题" — the twin of the favourites list
// over the questions with a star, unmarked by setting the star to 0.
#pragma once

#include <string>

#include "windows/ufrmTest_Fav.h"

class TfrmTest_Star : public TfrmMarkedList {
 public:
  TfrmTest_Star();
  const char* ClassName() const override { return "TfrmTest_Star"; }

  static const TMarkedListTexts StarTexts;
  const TMarkedListTexts& Texts() const override { return StarTexts; }

  TTestListRow lvStarTestData(int Index) const { return RowData(Index); }
  void lvStarTestChange(int Index) { ListChange(Index); }
  bool btnUnStarClick() { return btnUnmarkClick(); }
  bool btnUnStarEnabled() const { return btnUnmarkEnabled; }

 protected:
  TTestSubjectArr ReadSubjectTabs() override;
  int CountMarked(int SbjID) override;
  TFavTestArr ReadMarkedPage(int Page, int SbjID) override;
  void Unmark(int AllTestID) override;
  std::string CreateTestPage(const TFavTestArr& Rows) override;
};
