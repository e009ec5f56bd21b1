// clsTestUserSetting: the learner's settings (the row of UserSetting) and the
// points per question style.
#pragma once

#include <string>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

/// A score as written into SQL: two decimals, "." as decimal point, halves
/// rounded away from zero (0.125 -> "0.13", 2 -> "2.00").
std::string FormatScoreSQL(double Score);

class TTestUserSetting : public TLanBs_Main {
 public:
  TTestUserSetting() = default;

  /// The chapter practised last, -1 when none (or no row). A database of an
  /// older version without the column gets it added (DEFAULT -1) and -1 is
  /// returned.
  int GetLastCptID();
  void SetLastCptID(int CptID);
  /// Fills Rec.Styles with StyleID, Style and Score of every style.
  void GetStyleScores(TUserSettingRec& Rec);
  /// Writes the Score of every element of Rec.Styles, in order, unless bit 0
  /// of Rec.Changed is clear (then nothing is written).
  void SaveStyleScores(const TUserSettingRec& Rec);
};
