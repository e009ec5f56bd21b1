// ufrmTest_Star: the starred list "星级试题" — the twin of the favourites list
// over the questions with a star, unmarked by setting the star to 0.
#pragma once

#include <map>
#include <string>
#include <vector>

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

  /// The list shows each question's level after 题型: "星级", 90 pixels.
  static constexpr const char* LevelColumnCaption = "星级";
  static constexpr int LevelColumnWidth = 90;
  std::vector<TTestListColumn> Columns() const override;

 protected:
  TTestSubjectArr ReadSubjectTabs() override;
  int CountMarked(int SbjID) override;
  TFavTestArr ReadMarkedPage(int Page, int SbjID) override;
  void Unmark(int AllTestID) override;
  std::string CreateTestPage(const TFavTestArr& Rows) override;
  /// The row's level as stars; "" once unmarked here.
  std::string RowLevel(int Index) const override;

 private:
  std::map<int, int> stars_;  // AllTestID -> level, of the rows read
};
