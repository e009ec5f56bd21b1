// ufrmUserSetting: the user settings dialog and the storing of its scores.
#include "windows/ufrmUserSetting.h"

#include <cmath>

#include "shell/prg.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestUserSetting.h"

std::string ScoreText(double Score) { return Format("%2.1f", Score); }

TfrmUserSetting::TfrmUserSetting(const TUserSettingRec& Rec) : Setting(Rec) {
  Caption = WindowCaption;
  ClientWidth = 427;
  ClientHeight = 212;
}

void TfrmUserSetting::FormCreate() {
  PageControl1ActivePage = uspScores;
  shown_ = Setting.Styles;
  for (size_t i = 0; i < shown_.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    Rows.ShowStylePanel(n, shown_[i]);
    Rows[n].edtStyleText = ScoreText(shown_[i].Score);
  }
  Rows.ArrangeStylePanels(BorderWidth, ClientWidth);
}

TTestStyleArr TfrmUserSetting::ReadChangedScores() const {
  TTestStyleArr changed;
  for (int n = 1; n <= StylePanelCount; ++n) {
    const TStylePanel& row = Rows[n];
    if (!row.Visible) continue;
    const TTestStyleRec& held = shown_.at(n - 1);
    const std::string text = row.edtStyleText.empty() ? "0" : row.edtStyleText;
    double value = 0;
    try {
      value = StrToFloat(text);
    } catch (const EConvertError&) {
      ShowFmtAndAbort(NotANumberMessage, text);
    }
    if (!std::isfinite(value)) ShowFmtAndAbort(NotANumberMessage, text);
    // The bank keeps two decimals: a value that would be stored as 0.00 is
    // no score above 0, and the one compared is the one that will be kept.
    value = StrToFloat(FormatScoreSQL(value));
    if (value <= 0) ShowInfoAndAbort(NotPositiveMessage);
    // The edit shows one decimal only; untouched, it must not round a
    // stored 2.25 to 2.3 behind the learner's back.
    if (row.edtStyleText == ScoreText(held.Score)) continue;
    if (value == held.Score) continue;
    TTestStyleRec rec = held;
    rec.StyleID = row.Tag;
    rec.Score = value;
    changed.push_back(rec);
  }
  return changed;
}

void TfrmUserSetting::btnOKClick() {
  TTestStyleArr changed = ReadChangedScores();
  Setting.Changed = changed.empty() ? 0 : 1;
  Setting.Styles = std::move(changed);
  ModalResult = mrOK;
}

void SaveUserSetting(const TUserSettingRec& Rec) {
  if ((Rec.Changed & 1) == 0) return;
  TTestUserSetting().SaveStyleScores(Rec);
  TTestStyle::FreeCache();
}
