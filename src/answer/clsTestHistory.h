// clsTestHistory: the store of saved tests (table History) — adding a test,
// reading one back, and the formatted rows of the history list.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "storage/clsLanBs_Main.h"

/// Value with Decimals decimals, halves rounded away from zero (3.125 ->
/// "3.13"), right-aligned with blanks to at least Width characters.
std::string FormatFixed(double Value, int Decimals, int Width = 0);

/// The INSERT of one History row with the given key. The caption is quoted
/// (quotes doubled); scores are in shortest decimal form, moments
/// "yyyy-mm-dd hh:nn:ss", ReplyDate "yyyy-mm-dd".
std::string BuildHistoryInsertSQL(int HistoryID, const TTestHistoryRec& Rec);

/// Inserts Rec as a new History row through Db (key = largest + 1, read on
/// the same connection, so it also works inside Db's open transaction).
/// Returns the new key; Rec.HistoryID is not used. Throws ESQLiteException.
int AddHistoryOn(TLanBs_Base& Db, const TTestHistoryRec& Rec);

/// One row of the history list, formatted from the stored values:
/// TestNum "%d题"; Speed "%4.0f秒/题" (seconds per question); RightRate
/// "%4.2f%" of UserScore*100/Score; UseTime "%d分%d秒" of the time of day the
/// duration gives (whole days dropped, hours counted as minutes); ReplyDate
/// "yyyy年mm月dd日"; ScoreText "UserScore/Score" as "#0.00" each ("8.00/10.00");
/// EndTime the time of day of ReplyEndTime "hh:nn", which tells the tests of one
/// day apart. A TestNum or Score of 0 gives a speed or rate of 0.
TTestHistory_ShowRec FormatHistoryShowRec(int HistoryID, const std::string& Caption, int TestNum,
                                          TDateTime ReplyStartTime, TDateTime ReplyEndTime, double Score,
                                          double UserScore, TDateTime ReplyDate);

/// The WHERE condition of a history search: the caption LIKE '%keyword%'
/// (bit hfoCaption; the keyword matched literally, "%" and "_" included) and/or the day range (bit hfoDate; one
/// day when FirstDay and LastDay are the same day). Neither bit gives "".
std::string BuildFindHistoryCondition(const THistory_FindOptionRec& Option);

class TTestHistory : public TLanBs_Main {
 public:
  TTestHistory() = default;

  /// Largest HistoryID, 0 when the table is empty.
  int GetMaxID() override;
  /// Inserts the record as a new row (committed at once) and returns its key.
  int AddHistory(const TTestHistoryRec& Rec);
  /// When the row exists: Rec.HistoryID, CptID, TestKind and Caption (trimmed)
  /// from it; otherwise Rec is left as it was.
  void ReadHistory(int HistoryID, TTestHistoryRec& Rec);
  /// Every saved test, newest first. With no row List is left as it was.
  void ListAllHistory(TTestHistory_ShowArr& List);
  /// The tests of one day (the date part of Day), newest first.
  void ListHistoryOfDay(TDateTime Day, TTestHistory_ShowArr& List);
  /// The years (of ReplyDate) that hold a saved test, newest first; empty
  /// when there is none.
  std::vector<int> ListYears();
  /// The tests matching Option, newest first. An option with neither switch
  /// set makes an invalid statement (ESQLiteException).
  void ListFoundHistory(const THistory_FindOptionRec& Option, TTestHistory_ShowArr& List);

 private:
  void FillList(const std::string& SQL, TTestHistory_ShowArr& List);
};
