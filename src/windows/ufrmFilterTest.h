// ufrmFilterTest: the filter dialog "试题过滤" of a chapter practice — a
// question range and a set of styles, handed back as a TTestFilter for the
// filtered test builder. Writes nothing to the database.
//
// In the browser the dialog is the view Menu/js/views/frmFilterTest.js:
//   import { openFilterDialog } from './frmFilterTest.js';
//   const filter = await openFilterDialog();  // null on 取消
// gives the filter as JSON (TestFilterToJson of the web layer,
// browser/apiFilterTest.h); TestFilterFromJson turns it back into the record.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"

/// The items of rgTestRange; the index of an item is its ATestRang value.
inline constexpr int TestRangeCount = 5;
inline constexpr const char* TestRangeItems[TestRangeCount] = {"全部试题", "练习新题", "错题重做", "星级试题",
                                                               "精华试题"};

class TfrmFilterTest : public TfrmBaseModalForm {
 public:
  TfrmFilterTest();
  const char* ClassName() const override { return "TfrmFilterTest"; }

  /// Lists every style (TTestStyle::GetStyles: by Sortid, then StyleID), all
  /// checked, and chooses the first range.
  void FormCreate();
  /// The same with a given style list (what FormCreate reads).
  void ListStyles(const TTestStyleArr& AStyles);

  /// Collects Filter from the controls and closes with OK. With no range
  /// chosen aborts with "请选择试题范围！", with no style checked with
  /// "请选择题型" (EInfoAbort); the dialog stays open.
  void btnOKClick() override;

  // Controls.
  int rgTestRangeItemIndex = 0;  // -1: none chosen
  TTestStyleArr Styles;          // row i of lvStyleRange
  std::vector<bool> lvStyleRangeChecked;

  TTestFilter Filter;  // what OK collected
};
