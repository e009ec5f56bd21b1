// ufrmWrongBook: the notebook window "错题本" — the entries of the chosen
// subject and chapter (or the ones taken out), the buttons to take an entry
// out or put it back, to re-take the listed mistakes or today's due ones as a
// test, the mastery setting, and the notebook as CSV or a printable page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "answer/clsWrongBook.h"
#include "answer/ufrmTest.h"
#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"

// ---------------------------------------------------------------------------
// Rules of the window, free of the database
// ---------------------------------------------------------------------------

/// What one list row shows.
struct TWrongBookRowTexts {
  std::string Title;  // the stem; a group's items follow as "（1）item" lines in Items
  std::vector<std::string> Items;
  std::string Style;
  std::string WrongNum;      // "错3次"
  std::string LastWrong;     // "2026-01-10"
  std::string Due;           // "今天" / "已到期" / "2026-01-12"; removed: "已移出"; mastered: "已掌握"
  std::string Progress;      // "1/2" (MasteryProgressText)
  std::string ProgressHint;  // "连续答对 1 次，再答对 1 次即掌握" (MasteryProgressHint)
};
TWrongBookRowTexts WrongBookRowTexts(const TWrongBookEntry& Entry, TDateTime Today);

/// How far an entry has got toward leaving the notebook: "S/M", S the right
/// answers in separate tests since its last mistake and M the mastery count
/// (below 1 counts as 1). A streak beyond M (the count was lowered since)
/// shows as M.
std::string MasteryProgressText(int RightStreak, int MasteryCount);
/// The same in words: "连续答对 1 次，再答对 1 次即掌握"; with no right answer
/// since the mistake "答错后还没有答对过，连续答对 2 次即掌握"; at M
/// "已连续答对 2 次，已掌握".
std::string MasteryProgressHint(int RightStreak, int MasteryCount);
/// The line under the list that says what the progress column counts:
/// "进度：最近一次答错后连续答对的次数/需要的次数。连续答对 2 次即掌握，移出错题本。"
std::string ProgressNote(int MasteryCount);
/// A stored reply as the learner reads it: blank or unanswered (IsAnsweredReply)
/// gives "（未作答）", any other is trimmed.
std::string ReplyText(const std::string& Reply);

/// One choice of the subject or chapter filter.
struct TWrongBookChoice {
  int ID = -1;  // -1: all
  std::string Caption;
  int Count = 0;
};
/// "全部科目" and every subject of Entries in list order, with their counts.
std::vector<TWrongBookChoice> SubjectChoices(const TWrongBookEntryArr& Entries);
/// "全部章节" and every chapter of SbjID's entries (all when -1), in list order.
std::vector<TWrongBookChoice> ChapterChoices(const TWrongBookEntryArr& Entries, int SbjID);
/// The entries of SbjID and CptID (-1: any).
TWrongBookEntryArr FilterEntries(const TWrongBookEntryArr& Entries, int SbjID, int CptID);

/// The re-take button's caption for the chosen filter and its count:
/// "重做全部错题（N）", "重做本科目错题（N）", "重做本章错题（N）".
std::string RetakeCaption(int SbjID, int CptID, int Count);
/// "今日复习 N 题" (N may be 0).
std::string TodayReviewText(int Count);
/// The line under "今日复习" on the main page: "待复习 N 题", or "暂无到期的错题".
std::string TodayReviewDetail(int Count);

/// The mastery count from its edit: a whole number MinMasteryCount..
/// MaxMasteryCount, blanks around allowed. Returns "" and sets Count, or the
/// message to show.
std::string ParseMasteryCount(const std::string& Text, int& Count);

/// The records of the CSV, unquoted: first the heading (WrongBookCSVColumns),
/// then one record per single-stem entry and one per item of a group. A
/// record holds the whole question as the entries read with details give it:
/// subject, chapter, style, the shared stem (a group's case text, a B
/// group's heading; else empty), the stem (an item's), the options A..F in
/// their columns (a B group's shared ones on every item), the right answer,
/// the learner's reply in the latest test counted (ReplyText), the wrong
/// count, the progress in words (MasteryProgressHint: "1/2" would be taken
/// for a date by a spreadsheet), the last mistake and the next review.
std::vector<std::vector<std::string>> WrongBookCSVRecords(const TWrongBookEntryArr& Entries, TDateTime Today);
inline constexpr const char* WrongBookCSVColumns[] = {
    "科目",  "章节",  "题型", "共用题干", "题干",     "选项A",    "选项B",    "选项C",   "选项D",
    "选项E", "选项F", "答案", "我的答案", "答错次数", "掌握进度", "最后答错", "下次复习"};
/// The records as a file for spreadsheet programs: UTF-8 with its byte order
/// mark (a spreadsheet then reads the Chinese), CRLF line ends, every field
/// written by CsvField (shell/clsCsvCell): text that starts like a formula
/// (= + - @) carries the spreadsheet's text mark "'", and a field holding a
/// comma, a quote, a line break or blanks at either end is quoted with its
/// quotes doubled, as RFC 4180 has it.
std::string WrongBookCSV(const TWrongBookEntryArr& Entries, TDateTime Today);
/// A printable page of the entries (HTML, texts escaped), by subject and
/// chapter: stem, options, a group's items with theirs, the answers, and
/// room to write under each entry.
std::string WrongBookPrintPage(const TWrongBookEntryArr& Entries, TDateTime Today);

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

class TfrmWrongBook : public TfrmBaseModalForm {
 public:
  TfrmWrongBook();
  const char* ClassName() const override { return "TfrmWrongBook"; }

  static constexpr const char* btnRemoveCaption = "移出错题本";
  static constexpr const char* btnRestoreCaption = "放回错题本";
  static constexpr const char* chkRemovedCaption = "显示已移出的试题";
  static constexpr const char* NoRowMessage = "请先选择一道试题。";
  static constexpr const char* NothingToRetakeMessage = "没有可以重做的错题。";
  static constexpr const char* NothingDueMessage = "今天没有需要复习的错题。";
  static constexpr const char* MasterySavedMessage = "已保存：答对%d次后移出错题本。";
  static constexpr const char* MasteryRangeMessage = "请填写%d到%d之间的整数。";
  static constexpr const char* EmptyText = "错题本中还没有试题。答错的试题会自动记到这里。";
  static constexpr const char* EmptyRemovedText = "没有已移出的试题。";

  /// Reads the notebook and shows every open entry.
  void FormCreate();
  /// Reads the notebook again (after a test was saved), keeping the filter
  /// when its subject and chapter still have entries.
  void Reload();

  /// The subject filter: index into Subjects; the chapter filter goes back
  /// to all. An index outside does nothing.
  void cboSubjectChange(int Index);
  void cboChapterChange(int Index);
  /// Switches between the open entries and the ones taken out.
  void chkRemovedClick(bool Checked);
  /// The selected row (-1: none).
  void ListChange(int Index);
  /// 移出 (open list) or 放回 (taken-out list) of the selected row; aborts
  /// with NoRowMessage without one.
  void btnToggleClick();
  /// The listed open entries as a test "错题重做" in a new test window;
  /// aborts with NothingToRetakeMessage when there are none.
  void btnRetakeClick();
  /// Today's due entries as a test "今日复习"; aborts with NothingDueMessage.
  void btnReviewClick();
  /// The listed entries read again with their options, answers and replies,
  /// for the printable page and the CSV.
  TWrongBookEntryArr PrintRows();
  /// Stores the mastery count of the edit (aborts with the range message),
  /// then reads the notebook again.
  void btnMasteryClick(const std::string& Text);

  // State the view shows.
  std::vector<TWrongBookChoice> Subjects, Chapters;
  int SubjectIndex = 0, ChapterIndex = 0;
  bool ShowRemoved = false;
  TWrongBookEntryArr Rows;  // the listed entries
  int ItemIndex = -1;
  int MasteryCount = DefaultMasteryCount;
  int DueCount = 0;
  TDateTime Today = 0;
  std::shared_ptr<TfrmTest> TestWindow;  // the latest re-take

  int CurrentSbjID() const;
  int CurrentCptID() const;
  bool ToggleEnabled() const { return ItemIndex >= 0 && ItemIndex < static_cast<int>(Rows.size()); }
  bool RetakeEnabled() const { return !ShowRemoved && !Rows.empty(); }

 private:
  void Refilter();
  TWrongBookEntryArr all_;  // every entry of the current list (open or taken out)
};

/// Shows Entries' questions as one test in a new test window (groups whole,
/// by the page builders of the question lists), saved as TestKind
/// tkWrongBook under Caption. Returns the window.
std::shared_ptr<TfrmTest> ShowWrongBookTest(const TWrongBookEntryArr& Entries, const char* Caption);

/// "错题重做" of a saved test (the result window or the history window): its
/// questions that are still open in the notebook as a test "错题重做". Aborts
/// with NoWrongInTestMessage when there are none.
inline constexpr const char* NoWrongInTestMessage = "这次测试中没有仍在错题本里的试题。";
std::shared_ptr<TfrmTest> RetakeWrongOfTest(int HistoryID);
