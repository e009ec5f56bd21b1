// ufrmHistory_Find: the history search dialog "温故知新查询" — a caption
// keyword and a date given as a year, a month of a year or one day, checked
// and turned into a THistory_FindOptionRec for the history store. Writes
// nothing to the database.
#pragma once

#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"

/// The text every combo box offers for "no limit".
inline constexpr const char* FindAllText = "全部";

/// The items of the year list: "全部", then every year that holds a test and
/// the current year, each once, newest first. A learner searches the years
/// the history has, not a fixed range.
TArrString HistoryFindYearItems(std::vector<int> YearsWithTests, int CurrentYear);
/// The items of a day list for that year and month texts: "全部", "1" ...
/// "n" with n the days of that month (leap years counted). Empty when the
/// trimmed texts are not both integers with 1 <= year <= 9999 and 1 <= month
/// <= 12 (the list then stays as it was).
TArrString HistoryFindDayItems(const std::string& Year, const std::string& Month);

/// The checks of the dialog's input; "" when it may be searched, else the
/// lines of the information box joined by "\n". Keyword only (every date
/// text "全部") passes; nothing at all asks "请填写要查找的内容".
std::string ValidateHistoryFind(const std::string& KeyWord, const std::string& Year, const std::string& Month,
                                const std::string& Day);

/// The search of input that passed ValidateHistoryFind: a non-empty keyword
/// as typed (hfoCaption); a year that is not "全部" gives the day range of
/// the year, of one month or one day (hfoDate).
THistory_FindOptionRec BuildHistoryFindOption(const std::string& KeyWord, const std::string& Year,
                                              const std::string& Month, const std::string& Day);

class TfrmHistory_Find : public TfrmBaseModalForm {
 public:
  TfrmHistory_Find();
  const char* ClassName() const override { return "TfrmHistory_Find"; }

  static constexpr const char* WindowCaption = "温故知新查询";
  static constexpr const char* TabCaption = "查找";
  static constexpr const char* lblCaption = "标题";
  static constexpr const char* lblDate = "日期";
  static constexpr const char* lblYear = "年";
  static constexpr const char* lblMonth = "月";
  static constexpr const char* lblDay = "日";
  static constexpr const char* NothingMessage = "请填写要查找的内容";

  /// Fills the three combo boxes ("全部" first, chosen); the years are
  /// HistoryFindYearItems of YearsWithTests and CurrentYear.
  void FormCreate(const std::vector<int>& YearsWithTests, int CurrentYear);

  /// The year text changed: "全部" makes month and day "全部", anything else
  /// refills the days.
  void cbbYearChange();
  /// The month text changed: "全部" makes the day "全部", anything else
  /// refills the days.
  void cbbMonthChange();
  /// The day list for the year and month texts, with "全部" chosen; a day
  /// chosen before stays chosen when the month still has it. Nothing happens
  /// unless year and month are usable numbers.
  void RefillDays();

  /// Enter in the keyword field: the same as 确定.
  void edtCaptionKeyDown();
  /// Checks the input; a failure aborts with the box's lines (EInfoAbort) and
  /// the dialog stays open. Otherwise Option is filled and ModalResult mrOK.
  void btnOKClick() override;

  // Controls.
  std::string edtCaption;
  std::string cbbYearText = FindAllText;
  std::string cbbMonthText = FindAllText;
  std::string cbbDayText = FindAllText;
  TArrString cbbYearItems;
  TArrString cbbMonthItems;
  TArrString cbbDayItems;

  THistory_FindOptionRec Option;  // what OK collected
};
