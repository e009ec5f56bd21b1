// ufrmUserSetting: the user settings dialog "用户设置" — the points of each
// question style (one row per style, as in the simulated exam setup) and the
// way to the display settings. The dialog works on its own copy of the
// styles; the caller stores what it returns.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"
#include "windows/ufrmSimulateExam.h"

/// The tabs of PageControl1, by index.
enum TUserSettingPage : int {
  uspScores = 0,  // TabSheet1 "题型分数设置"
  uspHTML = 1,    // TabSheet2 "考试界面设置"
};
inline constexpr int UserSettingPageCount = 2;
inline constexpr const char* UserSettingPageCaptions[UserSettingPageCount] = {"题型分数设置", "考试界面设置"};

/// A score as its edit shows it: "%2.1f" (1 -> "1.0", 2.5 -> "2.5").
std::string ScoreText(double Score);

class TfrmUserSetting : public TfrmBaseModalForm {
 public:
  /// Holds a copy of Rec (the styles with their present scores).
  explicit TfrmUserSetting(const TUserSettingRec& Rec);
  const char* ClassName() const override { return "TfrmUserSetting"; }

  static constexpr const char* WindowCaption = "用户设置";
  static constexpr const char* btnSetHTMLCaption = "考试界面设置...";
  static constexpr const char* NotANumberMessage = "请正确填写题型的分值，%s不是有效的数字";
  static constexpr const char* NotPositiveMessage = "请正确填写题型的分值，分值必须大于0";

  /// One row per held style with its score; more than 14 styles throw
  /// EStylePanelError at the fifteenth, leaving the rows unarranged.
  void FormCreate();

  /// ReadChangedScores; on success the held record becomes the changed
  /// styles (Changed bit 0 set when there is any) and the dialog closes with
  /// mrOK. A refused score aborts (EInfoAbort) with its message, the dialog
  /// stays open and the held record is untouched.
  void btnOKClick() override;

  /// (StyleID, Score) of every visible row whose value differs from the
  /// held style of that row, in row order. A value is read as the bank
  /// stores it (two decimals); an empty edit reads 0. Text that is no finite
  /// number aborts with "请正确填写题型的分值，%s不是有效的数字", a value not
  /// above 0 with "请正确填写题型的分值，分值必须大于0". An edit still showing the
  /// text it was given counts as unchanged.
  TTestStyleArr ReadChangedScores() const;

  // Controls.
  int PageControl1ActivePage = uspScores;
  TStylePanels Rows{"分"};

  TUserSettingRec Setting;  // the held copy; after OK the changed styles
 private:
  TTestStyleArr shown_;  // the styles as the rows were filled
};

/// Stores what the dialog returned (only when Changed): each listed style's
/// score, and drops the style cache so the next test is scored with it.
void SaveUserSetting(const TUserSettingRec& Rec);
