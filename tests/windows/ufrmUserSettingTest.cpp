// Tests of the score settings dialog: the rows it shows, which scores OK
// returns and refuses (tables), and the scores stored and used by the next
// test's marking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/prg.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestUserSetting.h"
#include "support/TempBank.h"
#include "windows/ufrmUserSetting.h"
#include "support/TestHelpers.h"

namespace {

// Five styles, StyleIDs 1-5, with these scores.
TUserSettingRec FiveStyles(std::vector<double> Scores = {1, 2.5, 2, 0.5, 2.25}) {
  // The default scores include 2.25, which the dialog shows as "2.2", and 0.5; the scores are
  // indexed by StyleID-1.
  TUserSettingRec rec;
  const char* names[] = {"单选题", "多选题", "判断题", "填空题", "简答题"};
  for (int i = 0; i < 5; ++i) {
    TTestStyleRec s;
    s.StyleID = i + 1;
    s.Style = names[i];
    s.Score = Scores[i];
    rec.Styles.push_back(s);
  }
  return rec;
}

// Reduces styles to (StyleID, Score) pairs so that comparisons ignore names and types.
std::vector<std::pair<int, double>> Pairs(const TTestStyleArr& Styles) {
  std::vector<std::pair<int, double>> list;
  for (const TTestStyleRec& s : Styles) list.push_back({s.StyleID, s.Score});
  return list;
}

// Returns the text of the abort that OK raises, through the global helper of the same name.
std::string AbortMessage(TfrmUserSetting& Form) {
  return ::AbortMessage([&] { Form.btnOKClick(); });
}

}  // namespace

TEST(UserSetting, RowsShowEachStyleWithItsScoreInPoints) {
  // ScoreText always writes one decimal place, so 10 becomes "10.0".
  EXPECT_EQ(ScoreText(1), "1.0");
  EXPECT_EQ(ScoreText(2.5), "2.5");
  EXPECT_EQ(ScoreText(10), "10.0");
  TfrmUserSetting form(FiveStyles());
  form.FormCreate();
  EXPECT_EQ(form.Caption, "用户设置");
  EXPECT_EQ(form.Rows.VisibleCount(), 5);
  // The 2.25 of row 5 is shown as "2.2".
  const char* shown[] = {"1.0", "2.5", "2.0", "0.5", "2.2"};
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(form.Rows[n].Tag, n);
    EXPECT_EQ(form.Rows[n].edtStyleText, shown[n - 1]) << n;
    EXPECT_EQ(form.Rows[n].lblStyleBCaption, "分");
    EXPECT_EQ(form.Rows[n].edtStyleLeft, 36 + 4 + 2);  // widest name: three characters
  }
}

// OK returns only the styles whose score differs once rounded to cents, and Changed is 1 only if
// there are any. The row shown as "2.2" but left untouched keeps 2.25 and is not a change; "2.50"
// and "2.25" typed again are no change; "1.006" is stored as 1.01.
TEST(UserSetting, OkReturnsExactlyTheChangedScores) {
  struct Case {
    const char* What;
    std::vector<std::string> Edits;  // rows 1-5; "=" keeps the shown text
    std::vector<std::pair<int, double>> Changed;
  };
  const Case cases[] = {
      {"nothing changed, a 2.25 shown as 2.2 included", {"=", "=", "=", "=", "="}, {}},
      {"two of five", {"=", "3", "=", "0.75", "="}, {{2, 3}, {4, 0.75}}},
      {"all five", {"2", "3", "4", "5", "6"}, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}},
      {"typed again as it was is no change", {"1", "2.50", "=", "=", "2.25"}, {}},
      {"kept to the cents the bank stores", {"1.006", "=", "=", "=", "="}, {{1, 1.01}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TfrmUserSetting form(FiveStyles());
    form.FormCreate();
    for (int n = 1; n <= 5; ++n)
      if (c.Edits[n - 1] != "=") form.Rows[n].edtStyleText = c.Edits[n - 1];
    form.btnOKClick();
    EXPECT_EQ(form.ModalResult, mrOK);
    EXPECT_EQ(Pairs(form.Setting.Styles), c.Changed);
    EXPECT_EQ(form.Setting.Changed, c.Changed.empty() ? 0 : 1);
  }
}

// Row 2 is changed to "4" before the bad row. After a refusal, Setting still holds all five styles
// with Changed 0, so row 2's change is not half applied. "0.004" rounds to 0.00 and so counts as
// not above 0. Once mended, OK returns only rows 2 and 3.
TEST(UserSetting, RefusedScoresKeepTheDialogOpenAndTheRecordAsItWas) {
  const struct {
    const char* Text;
    std::string Message;
  } cases[] = {
      {"0", "请正确填写题型的分值，分值必须大于0"},
      {"-1", "请正确填写题型的分值，分值必须大于0"},
      {"", "请正确填写题型的分值，分值必须大于0"},
      {"0.004", "请正确填写题型的分值，分值必须大于0"},  // would be stored as 0.00
      {"abc", "请正确填写题型的分值，abc不是有效的数字"},
      {"inf", "请正确填写题型的分值，inf不是有效的数字"},
      {"nan", "请正确填写题型的分值，nan不是有效的数字"},
      {"1,5", "请正确填写题型的分值，1,5不是有效的数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TfrmUserSetting form(FiveStyles());
    form.FormCreate();
    form.Rows[2].edtStyleText = "4";
    form.Rows[3].edtStyleText = c.Text;
    EXPECT_EQ(AbortMessage(form), c.Message);
    EXPECT_EQ(form.ModalResult, mrNone);
    EXPECT_EQ(form.Setting.Styles.size(), 5u);
    EXPECT_EQ(form.Setting.Changed, 0);
    // Mended, the same dialog closes.
    form.Rows[3].edtStyleText = "3";
    form.btnOKClick();
    EXPECT_EQ(form.ModalResult, mrOK);
    EXPECT_EQ(Pairs(form.Setting.Styles), (std::vector<std::pair<int, double>>{{2, 4}, {3, 3}}));
  }
}

// The rows are numbered by style ID, which may only be 1 to 14, so a 15th style makes FormCreate
// throw EStylePanelError.
TEST(UserSetting, AFifteenthStyleIsRefused) {
  TUserSettingRec rec;
  for (int i = 1; i <= 15; ++i) rec.Styles.push_back({i, "题型" + std::to_string(i), "", 1, "ATEST"});
  TfrmUserSetting form(rec);
  try {
    form.FormCreate();
    FAIL() << "15 styles were accepted";
  } catch (const EStylePanelError& e) {
    EXPECT_STREQ(e.what(), "题型的编号只能在1-14之间");
  }
}

// Scores 1 to 5 go in by StyleID. Filling the score cache first checks that saving does not leave
// the old 2 behind for a new TTestStyle lookup.
TEST(UserSettingOnBank, ChangedScoresAreStoredAndUsedByTheNextLookup) {
  TTempBank bank;
  for (int id = 1; id <= 5; ++id) bank.AddStyle(id, "题型" + std::to_string(id), "ATEST", id, id);
  TUserSettingRec rec;
  TTestUserSetting().GetStyleScores(rec);
  EXPECT_DOUBLE_EQ(TTestStyle().GetStyleScore(2), 2);  // the cache is filled

  TfrmUserSetting form(rec);
  form.FormCreate();
  form.Rows[2].edtStyleText = "2.5";
  form.Rows[5].edtStyleText = "7";
  form.btnOKClick();
  ASSERT_EQ(form.ModalResult, mrOK);
  // Only styles 2 and 5 are in Setting, so the stored scores of styles 1, 3 and 4 stay as they
  // were.
  SaveUserSetting(form.Setting);

  EXPECT_EQ(bank.Value("SELECT group_concat([Score], ',') FROM (SELECT [Score] FROM [Style] ORDER BY [StyleID])"),
            "1.0,2.5,3.0,4.0,7.0");
  TTestStyle styles;
  EXPECT_DOUBLE_EQ(styles.GetStyleScore(2), 2.5);
  EXPECT_DOUBLE_EQ(styles.GetStyleScore(5), 7);
}

TEST(UserSettingOnBank, NothingChangedWritesNothing) {
  TTempBank bank;
  bank.AddStyle(1, "单选题", "ATEST", 1.5, 1);
  TUserSettingRec rec;
  TTestUserSetting().GetStyleScores(rec);
  TfrmUserSetting form(rec);
  form.FormCreate();
  form.btnOKClick();
  EXPECT_EQ(form.Setting.Changed, 0);
  // A changed table must stay as it is: nothing is written back.
  bank.Exec("UPDATE [Style] SET [Score]=9 WHERE [StyleID]=1");
  SaveUserSetting(form.Setting);
  // The comparison in the query yields 1 when the score is still 9, which shows SaveUserSetting
  // wrote nothing.
  EXPECT_EQ(bank.Value("SELECT [Score]=9 FROM [Style] WHERE [StyleID]=1"), "1");
}
