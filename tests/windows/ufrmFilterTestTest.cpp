// Tests of the filter dialog: the styles it lists and the filter its OK makes.
#include <gtest/gtest.h>

#include "shell/prg.h"
#include "support/TempBank.h"
#include "windows/ufrmFilterTest.h"
#include "support/TestHelpers.h"

namespace {

// Each of the seven styles is named "题型" followed by its ID, with a score equal to its ID, so
// FilterOfTheChoice can rebuild the expected name from an ID alone.
TTestStyleArr SevenStyles() {
  TTestStyleArr styles;
  for (int id = 1; id <= 7; ++id) {
    TTestStyleRec s;
    s.StyleID = id;
    s.Style = "题型" + std::to_string(id);
    s.Score = id;
    styles.push_back(s);
  }
  return styles;
}

// Runs btnOKClick through the shared ::AbortMessage helper and returns the message of the abort it
// raised.
std::string AbortMessage(TfrmFilterTest& Form) {
  return ::AbortMessage([&] { Form.btnOKClick(); });
}

}  // namespace

// The styles are added out of ID order, so the expected order 2, 3, 1 shows the list is sorted
// rather than kept in insertion order.
TEST(FilterTest, ListsEveryStyleBySortOrderAllChecked) {
  TTempBank bank;
  bank.AddStyle(1, "单选题", "ATEST", 1, 3);
  bank.AddStyle(2, "多选题", "XTEST", 2, 1);
  bank.AddStyle(3, "判断题", "PDTEST", 1, 1);
  TfrmFilterTest form;
  form.FormCreate();

  ASSERT_EQ(form.Styles.size(), 3u);
  EXPECT_EQ(form.Styles[0].StyleID, 2);
  EXPECT_EQ(form.Styles[1].StyleID, 3);
  EXPECT_EQ(form.Styles[2].Style, "单选题");
  EXPECT_EQ(form.lvStyleRangeChecked, std::vector<bool>(3, true));
  EXPECT_EQ(form.rgTestRangeItemIndex, 0);
  EXPECT_EQ(form.Caption, "试题过滤");
}

TEST(FilterTest, FilterOfTheChoice) {
  struct Case {
    const char* What;
    int Range;
    std::vector<bool> Checked;
    std::vector<int> StyleIDs;
    int Options;
  };
  const std::vector<bool> all(7, true);
  // Options behaves as two flags: 8 when any style is unchecked and 1 when the range is not 0. So
  // range 2 with two styles gives 9, range 4 with all styles gives 1, and range 0 with all styles
  // gives 0.
  const Case cases[] = {
      {"everything: the plain chapter practice", 0, all, {1, 2, 3, 4, 5, 6, 7}, 0},
      {"wrong ones of two styles", 2, {false, true, false, false, false, true, false}, {2, 6}, 9},
      {"favourites of every style", 4, all, {1, 2, 3, 4, 5, 6, 7}, 1},
      {"new ones of one style", 1, {false, false, false, false, false, false, true}, {7}, 9},
      {"all questions of some styles", 0, {true, true, true, true, true, true, false}, {1, 2, 3, 4, 5, 6}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TfrmFilterTest form;
    form.ListStyles(SevenStyles());
    form.rgTestRangeItemIndex = c.Range;
    form.lvStyleRangeChecked = c.Checked;
    form.btnOKClick();

    EXPECT_EQ(form.ModalResult, mrOK);
    EXPECT_EQ(form.Filter.TestRang, c.Range);
    EXPECT_EQ(form.Filter.Options, c.Options);
    std::vector<int> ids;
    for (const TTestStyleRec& s : form.Filter.Styles) ids.push_back(s.StyleID);
    EXPECT_EQ(ids, c.StyleIDs);
    EXPECT_EQ(form.Filter.Styles.front().Style, "题型" + std::to_string(c.StyleIDs.front()));
  }
}

TEST(FilterTest, RefusedChoicesKeepTheDialogOpen) {
  TfrmFilterTest form;
  form.ListStyles(SevenStyles());
  form.lvStyleRangeChecked.assign(7, false);
  EXPECT_EQ(AbortMessage(form), "请选择题型");
  EXPECT_EQ(form.ModalResult, mrNone);

  form.lvStyleRangeChecked[0] = true;
  // The values -1 and 5 lie just outside the ranges 0 to 4 that FilterOfTheChoice accepts.
  for (int range : {-1, 5}) {
    form.rgTestRangeItemIndex = range;
    EXPECT_EQ(AbortMessage(form), "请选择试题范围！");
    EXPECT_EQ(form.ModalResult, mrNone);
  }
}
