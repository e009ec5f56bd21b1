// clsTestUserSetting: the row of UserSetting (with the one schema upgrade the
// program makes) and the style scores.
#include "storage/clsTestUserSetting.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "shell/prg.h"
#include "storage/clsTestStyle.h"

std::string FormatScoreSQL(double Score) {
  // printf rounds exact halves to even (0.125 -> "0.12"); scores are rounded
  // half away from zero. The exact decimal expansion decides: the digit after
  // the second decimal is 5 or more exactly when the rest is half or more.
  assert(std::isfinite(Score) && "a score is a finite number");
  if (!std::isfinite(Score)) return "0.00";
  char Buf[400];
  auto Res = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(Score), std::chars_format::fixed, 60);
  std::string Exact(Buf, Res.ptr);
  size_t Dot = Exact.find('.');
  std::string Whole = Exact.substr(0, Dot);
  std::string Frac = Exact.substr(Dot + 1);
  // Whole may exceed 64 bits for absurd values: add the cent to the digits.
  std::string Cents = Whole + Frac.substr(0, 2);
  if (Frac[2] >= '5') {
    int I = static_cast<int>(Cents.size()) - 1;
    while (I >= 0 && Cents[static_cast<size_t>(I)] == '9') Cents[static_cast<size_t>(I--)] = '0';
    if (I < 0) Cents.insert(Cents.begin(), '1');
    else
      ++Cents[static_cast<size_t>(I)];
  }
  bool Zero = Cents.find_first_not_of('0') == std::string::npos;
  std::string Out = (Score < 0 && !Zero) ? "-" : "";
  return Out + Cents.substr(0, Cents.size() - 2) + "." + Cents.substr(Cents.size() - 2);
}

int TTestUserSetting::GetLastCptID() {
  std::unique_ptr<TLanDataSet> DS;
  try {
    DS = GetDataSet("SELECT [LastCptID] FROM [UserSetting]");
  } catch (const ESQLiteException&) {
    // A database of an older version has no such column yet.
    ExecSQL("ALTER TABLE [UserSetting] ADD COLUMN LastCptID INTEGER DEFAULT -1 NOT NULL;");
    return -1;
  }
  if (DS->RecordCount() == 0) return -1;
  DS->First();
  return DS->Fields(0).AsInteger();
}

void TTestUserSetting::SetLastCptID(int CptID) { ExecSQL(Format("UPDATE [UserSetting] SET [LastCptID]=%d", CptID)); }

void TTestUserSetting::GetStyleScores(TUserSettingRec& Rec) {
  TTestStyle Style;
  Style.GetStyles(Rec.Styles);
}

void TTestUserSetting::SaveStyleScores(const TUserSettingRec& Rec) {
  if ((Rec.Changed & 1) == 0) return;
  for (const auto& S : Rec.Styles)
    ExecSQL(Format("UPDATE [Style] SET [Score]=%s WHERE [StyleID]=%d", FormatScoreSQL(S.Score), S.StyleID));
}
