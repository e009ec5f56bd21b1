// ufrmHistory_Find: the history search dialog's checks, its day list and the
// search it hands back.
#include "windows/ufrmHistory_Find.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include "shell/prg.h"

namespace {

// The text is trimmed first, so " 全部 " typed with blanks counts as no limit in every check below.
bool IsAll(const std::string& Text) { return Trim(Text) == FindAllText; }

bool ToInt(const std::string& Text, int& Value) { return TryStrToInt(Trim(Text), Value); }

}  // namespace

// The current year is added before sorting so that it is listed even with no test in it. A
// descending sort then std::unique removes repeats: {2021, 2023} with 2023 gives 全部, 2023, 2021.
TArrString HistoryFindYearItems(std::vector<int> YearsWithTests, int CurrentYear) {
  YearsWithTests.push_back(CurrentYear);
  std::sort(YearsWithTests.begin(), YearsWithTests.end(), std::greater<int>());
  YearsWithTests.erase(std::unique(YearsWithTests.begin(), YearsWithTests.end()), YearsWithTests.end());
  TArrString items = {FindAllText};
  for (int y : YearsWithTests) items.push_back(IntToStr(y));
  return items;
}

TArrString HistoryFindDayItems(const std::string& Year, const std::string& Month) {
  int y = 0, m = 0;
  if (!ToInt(Year, y) || !ToInt(Month, m)) return {};
  // These bounds give DaysInAMonth a valid year and month. Outside them the result is empty, and
  // RefillDays then keeps the old list.
  if (y < 1 || y > 9999 || m < 1 || m > 12) return {};
  TArrString items{FindAllText};
  const int n = DaysInAMonth(y, m);
  for (int d = 1; d <= n; ++d) items.push_back(IntToStr(d));
  return items;
}

std::string ValidateHistoryFind(const std::string& KeyWord, const std::string& Year, const std::string& Month,
                                const std::string& Day) {
  // Blanks around "全部" typed into a combo box count as "全部" here too: the
  // search would otherwise go out with no condition at all.
  if (KeyWord.empty() && IsAll(Year) && IsAll(Month) && IsAll(Day)) return TfrmHistory_Find::NothingMessage;
  // A keyword with every date part 全部 passes without any date check.
  if (IsAll(Year) && IsAll(Month) && IsAll(Day)) return "";

  TArrString lines;
  int y = 0, m = 0, d = 0;
  const bool yearIsInt = ToInt(Year, y);
  const bool monthIsInt = ToInt(Month, m);
  const bool dayIsInt = ToInt(Day, d);
  // Each failing part adds its own line, so one box lists every problem: year "abc" with month
  // "13" gives two lines.
  if (!IsAll(Year)) {
    if (!yearIsInt) lines.push_back("年份只能填写数字，请检查！");
    else if (y < 1899 || y > 3000)
      lines.push_back("请正确填写年份！");
  }
  if (!IsAll(Month)) {
    if (!monthIsInt) lines.push_back("月份只能填写数字，请检查！");
    else if (m < 1 || m > 12)  // a negative month is no month either
      lines.push_back("月份只能填写1-12的数字，请检查！");
    // A month needs a year, and below, a day needs a month. BuildHistoryFindOption reads a date
    // only from the year down and returns early when the year is 全部.
    if (IsAll(Year)) lines.push_back("请填写年份");
  }
  if (!IsAll(Day)) {
    if (dayIsInt) {
      if (d < 1 || d > 31) lines.push_back("天数只能填写1-31的数字，请检查！");
      if (IsAll(Month)) lines.push_back("请填写月份");
    } else {
      lines.push_back("天数只能填写数字，请检查！");
    }
  }
  // The whole date is tried only when all three texts are integers, which catches a day the month
  // lacks, such as 2023-2-30. The encoded value is thrown away.
  TDateTime unused = 0;
  if (yearIsInt && monthIsInt && dayIsInt && !TryEncodeDate(y, m, d, unused))
    lines.push_back("填写的日期不正确，请检查！");

  std::string message;
  for (const auto& line : lines) message += (message.empty() ? "" : "\n") + line;
  return message;
}

THistory_FindOptionRec BuildHistoryFindOption(const std::string& KeyWord, const std::string& Year,
                                              const std::string& Month, const std::string& Day) {
  THistory_FindOptionRec option;
  if (!KeyWord.empty()) {
    option.KeyWord = KeyWord;
    option.Options |= hfoCaption;
  }
  // A year of 全部 means no date condition. The StrToInt calls below rely on ValidateHistoryFind
  // having passed.
  if (Year.find(FindAllText) != std::string::npos) return option;

  const int year = StrToInt(Trim(Year));
  int firstMonth = 1, lastMonth = 12;
  if (!IsAll(Month)) firstMonth = lastMonth = StrToInt(Trim(Month));
  // A day of 全部 runs to the last day of lastMonth. A year only gives 1 Jan to 31 Dec; year 2024
  // with month 2 gives 1 Feb to 29 Feb.
  int firstDay = 1, lastDay = 0;
  if (IsAll(Day)) lastDay = DaysInAMonth(year, lastMonth);
  else
    firstDay = lastDay = StrToInt(Trim(Day));
  option.FirstDay = EncodeDate(year, firstMonth, firstDay);
  option.LastDay = EncodeDate(year, lastMonth, lastDay);
  option.Options |= hfoDate;
  return option;
}

TfrmHistory_Find::TfrmHistory_Find() { Caption = WindowCaption; }

void TfrmHistory_Find::FormCreate(const std::vector<int>& YearsWithTests, int CurrentYear) {
  TfrmBaseModalForm::FormCreate(0, 0);
  cbbYearItems = HistoryFindYearItems(YearsWithTests, CurrentYear);
  cbbMonthItems = {FindAllText};
  for (int m = 1; m <= 12; ++m) cbbMonthItems.push_back(IntToStr(m));
  cbbDayItems = {FindAllText};
  for (int d = 1; d <= 31; ++d) cbbDayItems.push_back(IntToStr(d));
  // All three start at 全部, so OK with an empty keyword gives NothingMessage.
  cbbYearText = cbbMonthText = cbbDayText = FindAllText;
}

void TfrmHistory_Find::cbbYearChange() {
  if (IsAll(cbbYearText)) {
    cbbMonthText = FindAllText;
    cbbDayText = FindAllText;
    return;
  }
  RefillDays();
}

void TfrmHistory_Find::cbbMonthChange() {
  if (IsAll(cbbMonthText)) {
    cbbDayText = FindAllText;
    return;
  }
  RefillDays();
}

void TfrmHistory_Find::RefillDays() {
  TArrString items = HistoryFindDayItems(cbbYearText, cbbMonthText);
  if (items.empty()) return;
  const std::string before = cbbDayText;
  cbbDayItems = std::move(items);
  cbbDayText = FindAllText;
  int d = 0;
  // Item d is day d because item 0 is 全部. Day 31 kept while switching to a 30-day month fails the
  // size bound (31 items), so the day falls back to 全部.
  if (ToInt(before, d) && d >= 1 && d < static_cast<int>(cbbDayItems.size())) cbbDayText = cbbDayItems[d];
}

void TfrmHistory_Find::edtCaptionKeyDown() { btnOKClick(); }

void TfrmHistory_Find::btnOKClick() {
  const std::string message = ValidateHistoryFind(edtCaption, cbbYearText, cbbMonthText, cbbDayText);
  // ShowInfoAndAbort leaves the method, so Option and ModalResult stay untouched when the check
  // fails.
  if (!message.empty()) ShowInfoAndAbort(message);
  Option = BuildHistoryFindOption(edtCaption, cbbYearText, cbbMonthText, cbbDayText);
  assert(Option.Options != 0 && "ufrmHistory_Find: a search that passed has a condition");
  ModalResult = mrOK;
}
