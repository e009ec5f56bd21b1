// Tests of the learner settings: scores, LastCptID and its upgrade.
#include "storage/clsTestUserSetting.h"

#include <gtest/gtest.h>

#include "shell/prg.h"
#include "support/TempBank.h"

namespace {

class TestUserSettingTest : public ::testing::Test {
 protected:
  TTempBank Bank;
};

// SaveStyleScores writes only when bit 0 of Changed is set. Changed is 2 here, which leaves bit 0
// clear, so the stored score stays "1".
TEST_F(TestUserSettingTest, SaveStyleScoresWritesNothingWithoutTheChangedBit) {
  Bank.AddStyle(1, "单选题", "ATEST", 1);
  TUserSettingRec Rec;
  TTestUserSetting Setting;
  Setting.GetStyleScores(Rec);
  Rec.Styles[0].Score = 5;
  Rec.Changed = 2;  // only bit 0 counts
  Setting.SaveStyleScores(Rec);
  EXPECT_EQ(Bank.Value("SELECT Score FROM Style"), "1");
}

// Scores are written with two decimals, halves rounding away from zero as 0.125 and -0.125 show.
// 2.675 is held just below its half, like 1.005, so it gives "2.67". -0.001 gives "0.00" with no
// minus sign.
TEST(FormatScoreSQLTest, TwoDecimalsHalvesAwayFromZero) {
  const struct {
    double In;
    const char* Out;
  } Cases[] = {{0.125, "0.13"}, {2, "2.00"},     {-0.125, "-0.13"}, {1.005, "1.00"},  // 1.005 is 1.00499...
               {0.001, "0.00"}, {2.675, "2.67"}, {9.999, "10.00"},  {-0.001, "0.00"}, {1234.5, "1234.50"}};
  for (const auto& C : Cases) EXPECT_EQ(FormatScoreSQL(C.In), C.Out) << C.In;
}

// For a bank without the column, the first GetLastCptID adds LastCptID holding -1 and returns -1.
// The column stays after that instance is gone, so a later SetLastCptID can store 7.
TEST(LastCptIDUpgradeTest, OldDatabaseGainsTheColumnWithMinusOne) {
  TTempBank Old(/*WithLastCptID=*/false);
  EXPECT_EQ(Old.Query("SELECT * FROM UserSetting")->FindField("LastCptID"), nullptr);
  {
    TTestUserSetting Setting;
    EXPECT_EQ(Setting.GetLastCptID(), -1);
  }
  EXPECT_EQ(Old.Value("SELECT LastCptID FROM UserSetting"), "-1");
  TTestUserSetting Setting;
  Setting.SetLastCptID(7);
  EXPECT_EQ(Setting.GetLastCptID(), 7);
}

// With no UserSetting row, GetLastCptID still returns -1.
TEST_F(TestUserSettingTest, LastCptIDWithoutRowIsMinusOne) {
  Bank.Exec("DELETE FROM UserSetting");
  TTestUserSetting Setting;
  EXPECT_EQ(Setting.GetLastCptID(), -1);
}

}  // namespace
