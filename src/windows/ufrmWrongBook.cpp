// ufrmWrongBook: the notebook window, its list rules and its exports.
#include "windows/ufrmWrongBook.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "answer/clsDealTest.h"
#include "shell/clsCsvCell.h"
#include "shell/prg.h"
#include "testbuild/clsCreateTest.h"
#include "testbuild/clsCreateTest_FavTest.h"

// --- Rules -------------------------------------------------------------------

TWrongBookRowTexts WrongBookRowTexts(const TWrongBookEntry& Entry, TDateTime Today) {
  TWrongBookRowTexts t;
  t.Title = Entry.Title;
  for (size_t i = 0; i < Entry.Items.size(); ++i)
    t.Items.push_back(
        Format("（%d）%s%s", static_cast<int>(i + 1), Entry.Items[i].Title, Entry.Items[i].Wrong ? "　✗" : ""));
  t.Style = Entry.Style;
  t.WrongNum = Format("错%d次", Entry.State.WrongNum);
  t.LastWrong = FormatDateText(Entry.State.LastWrong);
  // Today is floored to its date, so a due date of today compares equal even when Today carries a
  // time. DueDate itself is compared as stored.
  const TDateTime today = std::floor(Today);
  // A removed or mastered state is shown in place of any due date.
  if (Entry.Status == wbRemoved) t.Due = "已移出";
  else if (Entry.Status == wbMastered)
    t.Due = "已掌握";
  else if (Entry.State.DueDate < today)
    t.Due = "已到期";
  else if (Entry.State.DueDate == today)
    t.Due = "今天";
  else
    t.Due = FormatDateText(Entry.State.DueDate);
  t.Progress = MasteryProgressText(Entry.State.RightStreak, Entry.MasteryCount);
  t.ProgressHint = MasteryProgressHint(Entry.State.RightStreak, Entry.MasteryCount);
  return t;
}

std::string MasteryProgressText(int RightStreak, int MasteryCount) {
  // A count below 1 is taken as 1, and the streak is clamped into 0..need. For example, streak 3
  // with count 2 shows "2/2", and streak -1 shows "0/2".
  const int need = std::max(MasteryCount, 1);
  return Format("%d/%d", std::clamp(RightStreak, 0, need), need);
}

std::string MasteryProgressHint(int RightStreak, int MasteryCount) {
  const int need = std::max(MasteryCount, 1);
  const int streak = std::clamp(RightStreak, 0, need);
  if (streak >= need) return Format("已连续答对 %d 次，已掌握", need);
  if (streak == 0) return Format("答错后还没有答对过，连续答对 %d 次即掌握", need);
  // This is the partway case. For example, streak 1 of 3 reports 1 done and 2 still to go.
  return Format("连续答对 %d 次，再答对 %d 次即掌握", streak, need - streak);
}

std::string ProgressNote(int MasteryCount) {
  return Format("进度：最近一次答错后连续答对的次数/需要的次数。连续答对 %d 次即掌握，移出错题本。",
                std::max(MasteryCount, 1));
}

std::string ReplyText(const std::string& Reply) {
  const std::string text = Trim(Reply);
  // The untrimmed reply must count as answered and its trimmed text must be non-empty; otherwise
  // the unanswered mark is shown.
  return IsAnsweredReply(Reply) && !text.empty() ? text : "（未作答）";
}

std::vector<TWrongBookChoice> SubjectChoices(const TWrongBookEntryArr& Entries) {
  // The first choice, ID -1, counts every entry.
  std::vector<TWrongBookChoice> out{{-1, "全部科目", static_cast<int>(Entries.size())}};
  for (const TWrongBookEntry& e : Entries) {
    // Consecutive entries of one subject bump the last choice directly. Otherwise the scan finds
    // an earlier choice of that subject, or a new one is appended in first-seen order.
    if (out.back().ID == e.SbjID) {
      ++out.back().Count;
      continue;
    }
    bool seen = false;
    for (auto& c : out)
      if (c.ID == e.SbjID) seen = (++c.Count, true);
    if (!seen) out.push_back({e.SbjID, e.Subject, 1});
  }
  return out;
}

std::vector<TWrongBookChoice> ChapterChoices(const TWrongBookEntryArr& Entries, int SbjID) {
  // Chapters are counted only among SbjID's entries, with -1 taking all of them.
  const TWrongBookEntryArr of = FilterEntries(Entries, SbjID, -1);
  std::vector<TWrongBookChoice> out{{-1, "全部章节", static_cast<int>(of.size())}};
  for (const TWrongBookEntry& e : of) {
    bool seen = false;
    for (auto& c : out)
      if (c.ID == e.CptID) seen = (++c.Count, true);
    if (!seen) out.push_back({e.CptID, e.Chapter, 1});
  }
  return out;
}

TWrongBookEntryArr FilterEntries(const TWrongBookEntryArr& Entries, int SbjID, int CptID) {
  TWrongBookEntryArr out;
  for (const TWrongBookEntry& e : Entries)
    if ((SbjID < 0 || e.SbjID == SbjID) && (CptID < 0 || e.CptID == CptID)) out.push_back(e);
  return out;
}

std::string RetakeCaption(int SbjID, int CptID, int Count) {
  // The narrowest chosen filter names the caption: a chosen chapter wins over the subject.
  if (CptID >= 0) return Format("重做本章错题（%d）", Count);
  if (SbjID >= 0) return Format("重做本科目错题（%d）", Count);
  return Format("重做全部错题（%d）", Count);
}

std::string TodayReviewText(int Count) { return Format("今日复习 %d 题", Count); }

std::string TodayReviewDetail(int Count) {
  return Count > 0 ? Format("待复习 %d 题", Count) : std::string("暂无到期的错题");
}

std::string ParseMasteryCount(const std::string& Text, int& Count) {
  int value = 0;
  // The trimmed text must be a whole number within MinMasteryCount..MaxMasteryCount. When it is
  // refused, the message is returned and Count is left untouched.
  if (!TryStrToInt(Trim(Text), value) || value < MinMasteryCount || value > MaxMasteryCount)
    return Format(TfrmWrongBook::MasteryRangeMessage, MinMasteryCount, MaxMasteryCount);
  Count = value;
  return "";
}

namespace {

// Options "A．text" (as the entries hold them) in the columns of their
// letters, First being A's; text of any other form goes to the first empty
// column left, so that nothing read is dropped.
void PutOptions(std::vector<std::string>& Record, size_t First, const std::vector<std::string>& Options) {
  // The mark is a multi-byte string, so the lengths and offsets below are in bytes.
  const std::string mark = "．";
  for (const std::string& option : Options) {
    // A lettered option is one of A–F directly followed by the mark, with text after it. For
    // example, "C．red" puts "red" in column First+2.
    const bool lettered = option.size() > mark.size() && option[0] >= 'A' && option[0] <= 'F' &&
                          option.compare(1, mark.size(), mark) == 0;
    if (lettered) {
      Record[First + static_cast<size_t>(option[0] - 'A')] = option.substr(1 + mark.size());
      continue;
    }
    // Other text takes the first empty option column, scanning from A's column.
    for (size_t c = First; c < First + 6; ++c)
      if (Record[c].empty()) {
        Record[c] = option;
        break;
      }
  }
}

}  // namespace

std::vector<std::vector<std::string>> WrongBookCSVRecords(const TWrongBookEntryArr& Entries, TDateTime Today) {
  // These are column indexes in WrongBookCSVColumns: 选项A at 5 (through 选项F at 10), 答案 at 11 and
  // 我的答案 at 12.
  constexpr size_t options = 5, answer = 11, reply = 12;
  std::vector<std::vector<std::string>> out{
      std::vector<std::string>(std::begin(WrongBookCSVColumns), std::end(WrongBookCSVColumns))};
  for (const TWrongBookEntry& e : Entries) {
    const TWrongBookRowTexts t = WrongBookRowTexts(e, Today);
    const std::vector<std::string> common = {e.Subject, e.Chapter, t.Style};
    const std::vector<std::string> state = {IntToStr(e.State.WrongNum), t.ProgressHint, t.LastWrong, t.Due};
    // Each record starts with subject, chapter, style, the shared stem and the stem. It is then
    // padded with blanks to 13 columns (5 + 6 options + answer + reply) and ends with the four
    // state columns, 17 in all to match the heading.
    const auto record = [&](const std::string& Shared, const std::string& Stem) {
      std::vector<std::string> r = common;
      r.push_back(Shared);
      r.push_back(Stem);
      r.resize(options + 6 + 2);
      r.insert(r.end(), state.begin(), state.end());
      return r;
    };
    // An entry without items is a single question: one record with an empty shared stem.
    if (e.Items.empty()) {
      std::vector<std::string> r = record("", e.Title);
      PutOptions(r, options, e.Options);
      r[answer] = e.Answer;
      r[reply] = ReplyText(e.Reply);
      out.push_back(std::move(r));
      continue;
    }
    // A group: its shared text on every item, so that each record reads whole
    // when a spreadsheet sorts or filters them.
    const std::string& shared = e.Type == BTEST ? e.Heading : e.Title;
    for (const TWrongBookItem& item : e.Items) {
      std::vector<std::string> r = record(shared, item.Title);
      // An item without options of its own takes the entry's shared options.
      PutOptions(r, options, item.Options.empty() ? e.Options : item.Options);
      r[answer] = item.Answer;
      r[reply] = ReplyText(item.Reply);
      out.push_back(std::move(r));
    }
  }
  return out;
}

std::string WrongBookCSV(const TWrongBookEntryArr& Entries, TDateTime Today) {
  std::string out = "\xEF\xBB\xBF";
  for (const std::vector<std::string>& record : WrongBookCSVRecords(Entries, Today)) {
    // Fields are joined by commas, each written by CsvField, and every record ends with CRLF.
    for (size_t i = 0; i < record.size(); ++i) out += (i ? "," : "") + CsvField(record[i], ',');
    out += "\r\n";
  }
  return out;
}

std::string WrongBookPrintPage(const TWrongBookEntryArr& Entries, TDateTime Today) {
  std::string body;
  std::string subject, chapter;
  bool first = true;
  int no = 0;
  for (const TWrongBookEntry& e : Entries) {
    // A subject heading is written when the subject changes from the previous entry. A chapter
    // heading is written when either the subject or the chapter changes, so a chapter name
    // repeated under a new subject still gets a heading.
    if (first || e.Subject != subject) body += "<h2>" + HTMLEncode(e.Subject) + "</h2>\n";
    if (first || e.Subject != subject || e.Chapter != chapter) body += "<h3>" + HTMLEncode(e.Chapter) + "</h3>\n";
    first = false;
    subject = e.Subject;
    chapter = e.Chapter;
    const TWrongBookRowTexts t = WrongBookRowTexts(e, Today);
    // The number counts across the whole page and is not restarted per chapter.
    body += Format("<div class=\"entry\"><p class=\"title\">%d．%s</p>", ++no, HTMLEncode(t.Title));
    for (const std::string& option : e.Options) body += "<p class=\"opt\">" + HTMLEncode(option) + "</p>";
    // The answer line starts with the entry's own answer and then appends each item's answer as
    // "（n）answer", joined by "；". For example, items 1 and 3 answered A and C give "（1）A；（3）C".
    std::string answers = e.Answer;
    for (size_t i = 0; i < e.Items.size(); ++i) {
      // WrongBookRowTexts makes one text per item, so t.Items lines up with e.Items.
      body += "<p class=\"item\">" + HTMLEncode(t.Items[i]) + "</p>";
      for (const std::string& option : e.Items[i].Options)
        body += "<p class=\"opt item\">" + HTMLEncode(option) + "</p>";
      if (!e.Items[i].Answer.empty())
        answers += Format("%s（%d）%s", answers.empty() ? "" : "；", static_cast<int>(i + 1), e.Items[i].Answer);
    }
    if (!answers.empty()) body += "<p class=\"answer\">" + HTMLEncode("答案：" + answers) + "</p>";
    body += "<p class=\"meta\">" + HTMLEncode(t.Style + "　" + t.WrongNum + "　最后答错 " + t.LastWrong) +
            "</p><div class=\"space\"></div></div>\n";
  }
  // An empty list replaces the body with a single notice.
  if (Entries.empty()) body = "<p>错题本中没有试题。</p>";
  // The hint line is hidden on paper by the print media rule.
  return "<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>错题本</title><style>"
         "body{font:15px/1.6 sans-serif;margin:2em;color:#000;background:#fff}h1{font-size:22px}"
         "h2{font-size:18px;border-bottom:1px solid #888;margin-top:1.4em}h3{font-size:16px;margin:.8em 0 .4em}"
         ".entry{break-inside:avoid;margin:.6em 0}.title{margin:0}.item{margin:0 0 0 2em}.opt{margin:0 0 0 1em}"
         ".opt.item{margin-left:3em}.answer{margin:.2em 0 0;font-size:13px;color:#333}"
         ".meta{margin:.1em 0;color:#555;font-size:13px}.space{height:3em;border-bottom:1px dashed #bbb}"
         "@media print{.hint{display:none}}</style></head><body><h1>错题本</h1><p class=\"hint\">按 Ctrl+P 打印本页。</p>\n" +
         body + "</body></html>";
}

// --- The window --------------------------------------------------------------

TfrmWrongBook::TfrmWrongBook() {
  Caption = WrongBookCaption;
  ClientWidth = 900;
  ClientHeight = 520;
}

int TfrmWrongBook::CurrentSbjID() const {
  // An index outside Subjects means no subject filter (-1).
  return SubjectIndex >= 0 && SubjectIndex < static_cast<int>(Subjects.size()) ? Subjects[SubjectIndex].ID : -1;
}

int TfrmWrongBook::CurrentCptID() const {
  return ChapterIndex >= 0 && ChapterIndex < static_cast<int>(Chapters.size()) ? Chapters[ChapterIndex].ID : -1;
}

void TfrmWrongBook::FormCreate() {
  SubjectIndex = ChapterIndex = 0;
  Reload();
}

void TfrmWrongBook::Reload() {
  // The chosen IDs are read before the lists are rebuilt, so the filter is restored by ID and not
  // by index.
  const int sbj = CurrentSbjID(), cpt = CurrentCptID();
  Today = Date();
  TWrongBook book;
  MasteryCount = book.MasteryCount();
  DueCount = book.CountDue(Today);
  all_ = book.ListEntries({}, ShowRemoved, Today);
  Subjects = SubjectChoices(all_);
  SubjectIndex = 0;
  // When the old subject is gone, the index stays 0 (all subjects). The chapters are then rebuilt
  // for the restored subject before the old chapter is looked up.
  for (size_t i = 0; i < Subjects.size(); ++i)
    if (Subjects[i].ID == sbj) SubjectIndex = static_cast<int>(i);
  Chapters = ChapterChoices(all_, CurrentSbjID());
  ChapterIndex = 0;
  for (size_t i = 0; i < Chapters.size(); ++i)
    if (Chapters[i].ID == cpt) ChapterIndex = static_cast<int>(i);
  Refilter();
}

void TfrmWrongBook::Refilter() {
  Rows = FilterEntries(all_, CurrentSbjID(), CurrentCptID());
  // The selection is cleared because the row indexes have changed.
  ItemIndex = -1;
}

TWrongBookEntryArr TfrmWrongBook::PrintRows() {
  // The entries are read again with the extra true argument, using the Today of the last Reload,
  // and the same subject and chapter filter is applied.
  return FilterEntries(TWrongBook().ListEntries({}, ShowRemoved, Today, true), CurrentSbjID(), CurrentCptID());
}

void TfrmWrongBook::cboSubjectChange(int Index) {
  if (Index < 0 || Index >= static_cast<int>(Subjects.size())) return;
  SubjectIndex = Index;
  // The chapter choices depend on the subject, so they are rebuilt and the chapter filter goes
  // back to all.
  Chapters = ChapterChoices(all_, CurrentSbjID());
  ChapterIndex = 0;
  Refilter();
}

void TfrmWrongBook::cboChapterChange(int Index) {
  if (Index < 0 || Index >= static_cast<int>(Chapters.size())) return;
  ChapterIndex = Index;
  Refilter();
}

void TfrmWrongBook::chkRemovedClick(bool Checked) {
  ShowRemoved = Checked;
  // Clearing the indexes and lists before Reload makes CurrentSbjID and CurrentCptID give -1, so
  // the switched list starts unfiltered.
  SubjectIndex = ChapterIndex = 0;
  Subjects.clear();
  Chapters.clear();
  Reload();
}

void TfrmWrongBook::ListChange(int Index) {
  ItemIndex = Index >= 0 && Index < static_cast<int>(Rows.size()) ? Index : -1;
}

void TfrmWrongBook::btnToggleClick() {
  if (!ToggleEnabled()) ShowInfoAndAbort(NoRowMessage);
  const int id = Rows[static_cast<size_t>(ItemIndex)].State.AllTestID;
  TWrongBook book;
  // In the taken-out list the button puts the entry back, dated today; in the open list it takes
  // the entry out. Reload then rebuilds the lists and counts.
  if (ShowRemoved) book.RestoreEntry(id, Date());
  else
    book.RemoveEntry(id);
  Reload();
}

std::shared_ptr<TfrmTest> ShowWrongBookTest(const TWrongBookEntryArr& Entries, const char* Caption) {
  TFavTestArr tests;
  for (const TWrongBookEntry& e : Entries) {
    TFavTestRec r;
    // Only the ID and style are passed on; ShowNotebookTest builds the pages from these.
    r.AllTestID = e.State.AllTestID;
    r.StyleID = e.StyleID;
    tests.push_back(r);
  }
  return TfrmTest::ShowNotebookTest(tests, Caption);
}

std::shared_ptr<TfrmTest> RetakeWrongOfTest(int HistoryID) {
  // The false argument (the same place where chkRemovedClick passes ShowRemoved to ListEntries)
  // excludes taken-out entries, so only the test's open entries are retaken.
  const TWrongBookEntryArr open = TWrongBook().ListEntries({TWrongBookScope::wsHistory, HistoryID}, false, Date());
  if (open.empty()) ShowInfoAndAbort(NoWrongInTestMessage);
  return ShowWrongBookTest(open, WrongRetakeCaption);
}

void TfrmWrongBook::btnRetakeClick() {
  if (!RetakeEnabled()) ShowInfoAndAbort(NothingToRetakeMessage);
  // TestWindow holds the latest test window, and each retake replaces it.
  TestWindow = ShowWrongBookTest(Rows, WrongRetakeCaption);
}

void TfrmWrongBook::btnReviewClick() {
  // The due entries are read fresh from the bank, not from Rows, so neither the filter nor the
  // removed view applies.
  const TWrongBookEntryArr due = TWrongBook().ListEntries({TWrongBookScope::wsDue, 0}, false, Date());
  if (due.empty()) ShowInfoAndAbort(NothingDueMessage);
  TestWindow = ShowWrongBookTest(due, TodayReviewCaption);
}

void TfrmWrongBook::btnMasteryClick(const std::string& Text) {
  int count = 0;
  const std::string refused = ParseMasteryCount(Text, count);
  if (!refused.empty()) ShowInfoAndAbort(refused);
  // The count is stored only after parsing succeeds. Reload then shows progress against the new
  // count before the confirmation appears.
  TWrongBook().SetMasteryCount(count);
  Reload();
  ShowInfo(Format(MasterySavedMessage, count));
}
