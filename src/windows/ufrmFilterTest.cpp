// ufrmFilterTest: the filter dialog's list and its check on OK.
#include "windows/ufrmFilterTest.h"

#include "shell/prg.h"
#include "storage/clsTestStyle.h"

// The size is set here, in the constructor, so the dialog already has it before FormCreate fills
// the style list.
TfrmFilterTest::TfrmFilterTest() {
  Caption = "试题过滤";
  ClientWidth = 385;
  ClientHeight = 238;
}

void TfrmFilterTest::FormCreate() {
  TTestStyleArr styles;
  TTestStyle().GetStyles(styles);
  ListStyles(styles);
}

void TfrmFilterTest::ListStyles(const TTestStyleArr& AStyles) {
  Styles = AStyles;
  // Every style starts checked, so pressing OK at once gives the full style list and leaves
  // toStyle unset.
  lvStyleRangeChecked.assign(Styles.size(), true);
  rgTestRangeItemIndex = 0;
}

void TfrmFilterTest::btnOKClick() {
  TTestFilter filter;
  for (size_t i = 0; i < Styles.size(); ++i)
    if (i < lvStyleRangeChecked.size() && lvStyleRangeChecked[i]) filter.Styles.push_back(Styles[i]);

  // The range is checked before the styles. With no range and no style checked, only the range
  // message appears, because ShowInfoAndAbort leaves the method.
  if (rgTestRangeItemIndex < 0 || rgTestRangeItemIndex >= TestRangeCount) ShowInfoAndAbort("请选择试题范围！");
  filter.TestRang = static_cast<uint8_t>(rgTestRangeItemIndex);

  filter.Options = 0;
  if (filter.TestRang != trAll) filter.Options |= toTestRang;
  // toStyle is set only when at least one style is unchecked.
  if (filter.Styles.size() < Styles.size()) filter.Options |= toStyle;

  if (filter.Styles.empty()) ShowInfoAndAbort("请选择题型");
  Filter = filter;
  ModalResult = mrOK;
}
