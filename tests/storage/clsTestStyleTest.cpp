// Tests of the style reader and its process-wide cache.
#include "storage/clsTestStyle.h"

#include <gtest/gtest.h>

#include <functional>

#include "shell/prg.h"
#include "storage/clsTestUserSetting.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"

namespace {

// Each test gets a fresh TTempBank to add styles to.
class TestStyleTest : public ::testing::Test {
 protected:
  TTempBank Bank;
};

// GetStyleIDs replaces the preset 99 and orders the ids as text, so 10 comes between 1 and 2. Name
// and explanation lookups trim blanks, and an unknown id throws out_of_range. GetStyles orders by
// the fifth AddStyle argument: 10 (1), 2 (2), 1 (3).
TEST_F(TestStyleTest, StyleIDsComeInTextOrderAndLookupsReadTheCache) {
  Bank.AddStyle(1, " 单选题 ", "ATEST", 1, 3, " 每题一个答案 ");
  Bank.AddStyle(2, "多选题", "XTEST", 2, 2);
  Bank.AddStyle(10, "判断题", "PDTEST", 0.5, 1);
  TTestStyle Style;
  TStyleIDArr IDs = {99};
  Style.GetStyleIDs(IDs);
  EXPECT_EQ(IDs, (TStyleIDArr{1, 10, 2}));
  EXPECT_EQ(Style.GetStyleType(10), PDTEST);
  EXPECT_EQ(Style.GetStyleName(1), "单选题");
  EXPECT_EQ(Style.GetStyleExplain(1), "每题一个答案");
  EXPECT_EQ(Style.GetStyleScore(10), 0.5);
  EXPECT_THROW(Style.GetStyleName(3), std::out_of_range);

  TTestStyleArr Styles;
  Style.GetStyles(Styles);  // by Sortid, names untrimmed
  ASSERT_EQ(Styles.size(), 3u);
  EXPECT_EQ(Styles[0].StyleID, 10);
  EXPECT_EQ(Styles[2].Style, " 单选题 ");
}

// A Type text outside the known set aborts with a message quoting it.
TEST_F(TestStyleTest, UnknownStyleTypeAborts) {
  Bank.AddStyle(1, "怪题", "QTEST");
  TTestStyle Style;
  EXPECT_EQ(AbortMessage([&] { Style.GetStyleType(1); }), "对题型TYPE=QTEST不能进行判断，请检查表Style");
}

// A living instance keeps returning the score it cached before the UPDATE. The 0.125 saved through
// TTestUserSetting is stored as 0.13, and a new TTestStyle reads that value.
TEST_F(TestStyleTest, ScoreChangeIsSeenByTheNextStyleInstance) {
  Bank.AddStyle(1, "单选题", "ATEST", 1);
  Bank.AddStyle(2, "多选题", "XTEST", 2);
  {
    TTestStyle Style;
    EXPECT_EQ(Style.GetStyleScore(1), 1);
    Bank.Exec("UPDATE Style SET Score=9");
    EXPECT_EQ(Style.GetStyleScore(1), 1);  // the cache lives as long as the instance
  }
  TUserSettingRec Rec;
  {
    TTestUserSetting Setting;
    Setting.GetStyleScores(Rec);
    ASSERT_EQ(Rec.Styles.size(), 2u);
    Rec.Styles[0].Score = 0.125;
    Rec.Changed = 1;
    Setting.SaveStyleScores(Rec);
  }
  TTestStyle Style;
  EXPECT_DOUBLE_EQ(Style.GetStyleScore(1), 0.13);
  EXPECT_EQ(Bank.Value("SELECT Score FROM Style WHERE StyleID=1"), "0.13");
}

}  // namespace
