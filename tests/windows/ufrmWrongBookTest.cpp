// Tests of the notebook window's rules: what a row shows (its progress toward
// mastery included), the filters, the re-take caption, the mastery count's
// check and the CSV export (whole questions, quoted, formula texts written as
// text).
#include <gtest/gtest.h>

#include "answer/clsDealTest.h"
#include "bank/clsCsvTable.h"
#include "shell/clsCsvCell.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "windows/ufrmWrongBook.h"

namespace {

// Today has a time part of 0.6 of a day, so the due-today case checks that due dates are compared
// by day and not by instant.
const TDateTime Today = EncodeDate(2026, 3, 10) + 0.6;

// Each entry is wrong twice, last wrong two days before Today and due two days after it, as a
// single-choice question. Tests change only the fields they need.
TWrongBookEntry Entry(int ID, int SbjID, const char* Subject, int CptID, const char* Chapter, const char* Title) {
  TWrongBookEntry e;
  e.State.AllTestID = ID;
  e.State.WrongNum = 2;
  e.State.LastWrong = EncodeDateTime(2026, 3, 8, 9, 30, 0);
  e.State.DueDate = EncodeDate(2026, 3, 12);
  e.SbjID = SbjID;
  e.Subject = Subject;
  e.CptID = CptID;
  e.Chapter = Chapter;
  e.Style = "单选题";
  e.Title = Title;
  return e;
}

// A sub-question of a group; Wrong marks the item with a cross in the row texts.
TWrongBookItem Item(const char* Title, bool Wrong) {
  TWrongBookItem i;
  i.Title = Title;
  i.Wrong = Wrong;
  return i;
}

}  // namespace

// The due text gives the date when due later, a today text on the same day, and an overdue text
// before it. The mastered and removed statuses replace the due text whatever the date is.
TEST(WrongBookWindow, RowTexts) {
  const struct {
    const char* What;
    TWrongBookStatus Status;
    TDateTime Due;
    const char* Shown;
  } cases[] = {
      {"due later", wbOpen, EncodeDate(2026, 3, 12), "2026-03-12"},
      {"due today", wbOpen, EncodeDate(2026, 3, 10), "今天"},
      {"overdue", wbOpen, EncodeDate(2026, 3, 1), "已到期"},
      {"mastered", wbMastered, EncodeDate(2026, 3, 1), "已掌握"},
      {"removed", wbRemoved, EncodeDate(2026, 3, 12), "已移出"},
  };
  for (const auto& c : cases) {
    TWrongBookEntry e = Entry(1, 1, "科目", 1, "章", "题干");
    e.Status = c.Status;
    e.State.DueDate = c.Due;
    const TWrongBookRowTexts t = WrongBookRowTexts(e, Today);
    EXPECT_EQ(t.Due, c.Shown) << c.What;
    EXPECT_EQ(t.WrongNum, "错2次") << c.What;
    EXPECT_EQ(t.LastWrong, "2026-03-08") << c.What;
  }
  // Group items are numbered from 1 in full-width brackets, and only a wrong item gets the
  // trailing mark.
  TWrongBookEntry group = Entry(5, 1, "科目", 1, "章", "病例");
  group.Items = {Item("小题一", false), Item("小题二", true)};
  EXPECT_EQ(WrongBookRowTexts(group, Today).Items, (std::vector<std::string>{"（1）小题一", "（2）小题二　✗"}));
}

TEST(WrongBookWindow, FiltersAndRetakeCaption) {
  const TWrongBookEntryArr all = {Entry(1, 1, "甲科", 1, "一章", "a"), Entry(2, 1, "甲科", 2, "二章", "b"),
                                  Entry(3, 1, "甲科", 2, "二章", "c"), Entry(4, 2, "乙科", 3, "三章", "d")};
  // SubjectChoices starts with an all-subjects entry that counts every entry, then one entry per
  // subject with its own count: four entries in two subjects give three choices.
  const auto subjects = SubjectChoices(all);
  ASSERT_EQ(subjects.size(), 3u);
  EXPECT_EQ(subjects[0].Caption, "全部科目");
  EXPECT_EQ(subjects[0].Count, 4);
  EXPECT_EQ(subjects[1].ID, 1);
  EXPECT_EQ(subjects[1].Count, 3);
  EXPECT_EQ(subjects[2].Caption, "乙科");
  // ChapterChoices lists an all entry and then only the chapters of the given subject. With -1 it
  // lists every chapter: 3 chapters plus the all entry make 4.
  const auto chapters = ChapterChoices(all, 1);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0].Count, 3);
  EXPECT_EQ(chapters[2].Caption, "二章");
  EXPECT_EQ(chapters[2].Count, 2);
  EXPECT_EQ(ChapterChoices(all, -1).size(), 4u);
  // -1 disables a level of filtering. Subject 2 with chapter 1 yields nothing because chapter 1
  // belongs to subject 1.
  EXPECT_EQ(FilterEntries(all, 1, 2).size(), 2u);
  EXPECT_EQ(FilterEntries(all, -1, -1).size(), 4u);
  EXPECT_EQ(FilterEntries(all, 2, 1).size(), 0u);

  const struct {
    int SbjID, CptID, Count;
    const char* Caption;
  } captions[] = {{-1, -1, 4, "重做全部错题（4）"}, {1, -1, 3, "重做本科目错题（3）"}, {1, 2, 2, "重做本章错题（2）"}};
  for (const auto& c : captions) EXPECT_EQ(RetakeCaption(c.SbjID, c.CptID, c.Count), c.Caption);
  EXPECT_EQ(TodayReviewText(0), "今日复习 0 题");
  // The line under the main page's "今日复习".
  const std::pair<int, const char*> details[] = {{0, "暂无到期的错题"}, {1, "待复习 1 题"}, {37, "待复习 37 题"}};
  for (auto [due, text] : details) EXPECT_EQ(TodayReviewDetail(due), text) << due;
}

// Only whole numbers 1 to 9, after trimming, are accepted. On refusal the message is returned and
// count is left untouched, which the starting value -7 checks.
TEST(WrongBookWindow, MasteryCountIsAWholeNumberFromOneToNine) {
  const struct {
    const char* Text;
    int Count;  // 0: refused
  } cases[] = {{"2", 2},  {" 3 ", 3}, {"1", 1}, {"9", 9},   {"0", 0},
               {"10", 0}, {"-1", 0},  {"", 0},  {"2.5", 0}, {"两", 0}};
  for (const auto& c : cases) {
    int count = -7;
    const std::string refused = ParseMasteryCount(c.Text, count);
    if (c.Count) {
      EXPECT_EQ(refused, "") << c.Text;
      EXPECT_EQ(count, c.Count) << c.Text;
    } else {
      EXPECT_EQ(refused, "请填写1到9之间的整数。") << c.Text;
      EXPECT_EQ(count, -7) << c.Text;
    }
  }
}

// Progress is streak/mastery, with the streak capped at the mastery count (4 of 3 shows 3/3) and a
// mastery count of 0 taken as 1 (0/1).
TEST(WrongBookWindow, ProgressTowardMastery) {
  const struct {
    int Streak, Mastery;
    const char* Text;
    const char* Hint;
  } cases[] = {
      {0, 2, "0/2", "答错后还没有答对过，连续答对 2 次即掌握"},
      {1, 2, "1/2", "连续答对 1 次，再答对 1 次即掌握"},
      {2, 5, "2/5", "连续答对 2 次，再答对 3 次即掌握"},
      {2, 2, "2/2", "已连续答对 2 次，已掌握"},
      // The count was lowered after the right answers: mastered at the new count.
      {4, 3, "3/3", "已连续答对 3 次，已掌握"},
      {0, 0, "0/1", "答错后还没有答对过，连续答对 1 次即掌握"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MasteryProgressText(c.Streak, c.Mastery), c.Text) << c.Streak << "/" << c.Mastery;
    EXPECT_EQ(MasteryProgressHint(c.Streak, c.Mastery), c.Hint) << c.Streak << "/" << c.Mastery;
  }
  TWrongBookEntry e = Entry(1, 1, "科目", 1, "章", "题干");
  e.State.RightStreak = 1;
  e.MasteryCount = 3;
  const TWrongBookRowTexts t = WrongBookRowTexts(e, Today);
  EXPECT_EQ(t.Progress, "1/3");
  EXPECT_EQ(t.ProgressHint, "连续答对 1 次，再答对 2 次即掌握");
  EXPECT_EQ(ProgressNote(3), "进度：最近一次答错后连续答对的次数/需要的次数。连续答对 3 次即掌握，移出错题本。");

  // ReplyText trims, and treats an empty reply or a lone NUL byte as no answer.
  EXPECT_EQ(ReplyText(" AC "), "AC");
  EXPECT_EQ(ReplyText(""), "（未作答）");
  EXPECT_EQ(ReplyText(std::string(1, '\0')), "（未作答）");
}

namespace {

// This overload adds options, answer and reply to a group item for the export and print tests.
TWrongBookItem Item(const char* Title, std::vector<std::string> Options, const char* Answer, const char* Reply) {
  TWrongBookItem i = Item(Title, false);
  i.Options = std::move(Options);
  i.Answer = Answer;
  i.Reply = Reply;
  return i;
}

// 17 columns, with six option columns A to F that are filled by each option's letter.
const std::vector<std::string> Heading = {"科目",     "章节",     "题型",     "共用题干", "题干",    "选项A",
                                          "选项B",    "选项C",    "选项D",    "选项E",    "选项F",   "答案",
                                          "我的答案", "答错次数", "掌握进度", "最后答错", "下次复习"};

}  // namespace

// Each question is written whole: a single one on one record, a group's items
// on one record each with the group's shared text.
TEST(WrongBookWindow, CSVRecordsHoldTheWholeQuestion) {
  // Options go to their letter's column with the letter prefix removed: "E．30次" fills column E and
  // leaves C and D empty. The streak of 1 out of 2 gives the one-more hint.
  TWrongBookEntry single = Entry(1, 1, "甲科", 1, "一章", "成人呼吸频率为每分钟");
  single.Options = {"A．8次", "B．16次", "E．30次"};
  single.Answer = "B";
  single.Reply = "A";
  single.State.RightStreak = 1;

  // No options leaves A to F empty, and the empty Reply gives the no-answer text.
  TWrongBookEntry fill = Entry(2, 1, "甲科", 1, "一章", "潮气量约为＿＿毫升");
  fill.Style = "填空题";
  fill.Type = TKTEST;
  fill.Answer = "500";

  // A3 gives one record per item: the case text goes in the shared-stem column, and each item
  // brings its own options, answer and reply.
  TWrongBookEntry a3 = Entry(3, 1, "甲科", 2, "二章", "患者，男，65岁");
  a3.Style = "A3型题";
  a3.Type = A3TEST;
  a3.Items = {Item("诊断是", {"A．哮喘", "B．慢阻肺"}, "B", "A"), Item("检查是", {"A．肺功能"}, "A", "")};

  // B writes its heading as the shared stem and the entry's shared options on every item, since
  // the item has none of its own.
  TWrongBookEntry b = Entry(4, 1, "甲科", 2, "二章", "B型题");
  b.Style = "B型题";
  b.Type = BTEST;
  b.Heading = "共用备选答案";
  b.Options = {"A．房颤", "B．早搏"};
  b.Items = {Item("脉搏短绌见于", {}, "A", "B")};

  using TRecords = std::vector<std::vector<std::string>>;
  const struct {
    const char* What;
    TWrongBookEntry Entry;
    TRecords Records;
  } cases[] = {
      {"single, options in their letters' columns",
       single,
       {{"甲科", "一章", "单选题", "", "成人呼吸频率为每分钟", "8次", "16次", "", "", "30次", "", "B", "A", "2",
         "连续答对 1 次，再答对 1 次即掌握", "2026-03-08", "2026-03-12"}}},
      {"no options, never answered in the latest test",
       fill,
       {{"甲科", "一章", "填空题", "", "潮气量约为＿＿毫升", "", "", "", "", "", "", "500", "（未作答）", "2",
         "答错后还没有答对过，连续答对 2 次即掌握", "2026-03-08", "2026-03-12"}}},
      {"A3: the case on every item, each item's own options",
       a3,
       {{"甲科", "二章", "A3型题", "患者，男，65岁", "诊断是", "哮喘", "慢阻肺", "", "", "", "", "B", "A", "2",
         "答错后还没有答对过，连续答对 2 次即掌握", "2026-03-08", "2026-03-12"},
        {"甲科", "二章", "A3型题", "患者，男，65岁", "检查是", "肺功能", "", "", "", "", "", "A", "（未作答）", "2",
         "答错后还没有答对过，连续答对 2 次即掌握", "2026-03-08", "2026-03-12"}}},
      {"B: the heading and the shared options on every item",
       b,
       {{"甲科", "二章", "B型题", "共用备选答案", "脉搏短绌见于", "房颤", "早搏", "", "", "", "", "A", "B", "2",
         "答错后还没有答对过，连续答对 2 次即掌握", "2026-03-08", "2026-03-12"}}},
  };
  for (const auto& c : cases) {
    // records[0] is always the heading, so there is one record more than the expected rows.
    const TRecords records = WrongBookCSVRecords({c.Entry}, Today);
    ASSERT_EQ(records.size(), c.Records.size() + 1) << c.What;
    EXPECT_EQ(records[0], Heading) << c.What;
    for (size_t i = 0; i < c.Records.size(); ++i) EXPECT_EQ(records[i + 1], c.Records[i]) << c.What << " #" << i;
  }
}

// The file: UTF-8 with its byte order mark, CRLF, a field quoted (RFC 4180)
// when it holds a comma, a quote or a line break, and text a spreadsheet
// would run as a formula marked as text. Read back by the program's own CSV
// reader, every field is the very text written.
TEST(WrongBookWindow, CSVQuotesFieldsAndWritesFormulaTextsAsText) {
  // A field holding a comma, a quote or a line break is quoted, with inner quotes doubled. Text
  // starting with =, +, -, @ or an apostrophe gets an apostrophe in front, and quoting still
  // applies on top, as in the HYPERLINK row. A plain number such as -1 is left alone.
  const struct {
    const char* Stem;
    const char* Written;
  } cases[] = {
      {"题干", "题干"},
      {"他说\"对,错\"", "\"他说\"\"对,错\"\"\""},
      {"第一行\r\n第二行", "\"第一行\r\n第二行\""},
      {"=HYPERLINK(\"http://x\",\"看\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\""},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+2", "'+1+2"},
      {"-x", "'-x"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"'=自带标记", "''=自带标记"},
      {"-1", "-1"},
  };
  for (const auto& c : cases) {
    TWrongBookEntry e = Entry(1, 1, "甲科", 1, "一章", c.Stem);
    // The answer "@A" checks the mark on a column other than the stem: it is written as "'@A".
    e.Answer = "@A";
    const std::string csv = WrongBookCSV({e}, Today);
    const std::string head =
        "\xEF\xBB\xBF科目,章节,题型,共用题干,题干,选项A,选项B,选项C,选项D,选项E,选项F,答案,我的答案,"
        "答错次数,掌握进度,最后答错,下次复习\r\n";
    ASSERT_EQ(csv.substr(0, head.size()), head) << c.Stem;
    EXPECT_EQ(csv.substr(head.size()), std::string("甲科,一章,单选题,,") + c.Written +
                                           ",,,,,,,'@A,（未作答）,2,答错后还没有答对过，连续答对 2 次即掌握,"
                                           "2026-03-08,2026-03-12\r\n")
        << c.Stem;

    TBankFaults faults;
    // substr(3) skips the three BOM bytes. CsvFieldText removes the text mark, so each field read
    // back must equal the unmarked record from WrongBookCSVRecords.
    const std::vector<TCsvRecord> read = ParseCsv(csv.substr(3), ',', "错题本.csv", faults);
    EXPECT_TRUE(faults.empty()) << c.Stem;
    ASSERT_EQ(read.size(), 2u) << c.Stem;
    const std::vector<std::vector<std::string>> written = WrongBookCSVRecords({e}, Today);
    std::vector<std::string> back;
    for (const std::string& field : read[1].Fields) back.push_back(CsvFieldText(field));
    EXPECT_EQ(back, written[1]) << c.Stem;
  }
}

// The print page is HTML: options as paragraphs with class opt, a group's answers numbered per
// item, the subject as a heading, and bank text escaped so that quotes become &quot;.
TEST(WrongBookWindow, PrintPageHoldsOptionsAndAnswers) {
  TWrongBookEntry plain = Entry(1, 1, "甲科", 1, "一章", "题干");
  TWrongBookEntry quoted = Entry(2, 1, "甲科", 1, "一章", "他说\"对,错\"");
  quoted.Items = {Item("小题", true)};
  plain.Options = {"A．甲", "B．乙"};
  plain.Answer = "B";
  quoted.Items[0].Answer = "C";
  const std::string page = WrongBookPrintPage({plain, quoted}, Today);
  EXPECT_NE(page.find("<p class=\"opt\">A．甲</p>"), std::string::npos);
  EXPECT_NE(page.find("答案：B"), std::string::npos);
  EXPECT_NE(page.find("答案：（1）C"), std::string::npos);
  EXPECT_NE(page.find("<h2>甲科</h2>"), std::string::npos);
  EXPECT_NE(page.find("他说&quot;对,错&quot;"), std::string::npos) << "bank texts are escaped";
}

namespace {

// Joins the rows' AllTestIDs with commas so that a row list can be compared as one string.
std::string Ids(const TWrongBookEntryArr& Rows) {
  std::string s;
  for (const auto& r : Rows) s += (s.empty() ? "" : ",") + IntToStr(r.State.AllTestID);
  return s;
}

}  // namespace

TEST(WrongBookWindow, FiltersTakingOutPuttingBackAndTheMasteryCountOnABank) {
  // Chapter 1: questions 1 and 2; chapter 2: question 3. 1 and 3 answered wrong.
  const char* Q = "== 1\nQ: 题\nA: 甲\nB: 乙\nAnswer: A\n\n";
  TFixtureBank bank({{"chapters/c1.txt", std::string(Q) + Q}, {"chapters/c2.txt", Q}});
  TTestHistoryRec rec;
  rec.Caption = "模拟考试";
  rec.TestKind = tkSimulateExam;
  rec.ReplyStartTime = rec.ReplyEndTime = Now();
  rec.ReplyDate = Date();
  // The first and third answers give reply B against answer A and are marked not right; the second
  // is right. This makes questions 1 and 3 wrong, in chapters 1 and 2.
  TDealTest().SaveTest(rec, {{1, NoChildTable, 0, "A", "B", 1, 1, 0, false, "B"},
                             {2, NoChildTable, 0, "A", "A", 1, 1, 1, true, "A"},
                             {3, NoChildTable, 0, "A", "B", 1, 1, 0, false, "B"}});

  // The window lists only the wrong questions. Chapters holds the all entry and two chapters.
  // Retake is on, and toggle is off until a row is chosen.
  TfrmWrongBook form;
  form.FormCreate();
  EXPECT_EQ(Ids(form.Rows), "1,3");
  EXPECT_EQ(form.Chapters.size(), 3u);
  EXPECT_EQ(form.DueCount, 0) << "due tomorrow";
  EXPECT_TRUE(form.RetakeEnabled());
  EXPECT_FALSE(form.ToggleEnabled());

  // Chapter index 2 is the second chapter, which holds only question 3.
  form.cboChapterChange(2);
  EXPECT_EQ(Ids(form.Rows), "3");
  EXPECT_EQ(RetakeCaption(form.CurrentSbjID(), form.CurrentCptID(), 1), "重做本章错题（1）");
  EXPECT_EQ(AbortMessage([&] { form.btnToggleClick(); }), TfrmWrongBook::NoRowMessage);
  // Taking out question 3 empties chapter 2, so the filter falls back to all chapters and question
  // 1 remains.
  form.ListChange(0);
  form.btnToggleClick();
  EXPECT_EQ(Ids(form.Rows), "1") << "the emptied chapter gives way to all chapters";

  // The removed view lists only removed questions, and retake is off there. Putting question 3
  // back empties the view, and leaving the view lists both again.
  form.chkRemovedClick(true);
  EXPECT_EQ(Ids(form.Rows), "3");
  EXPECT_FALSE(form.RetakeEnabled());
  form.ListChange(0);
  form.btnToggleClick();
  EXPECT_EQ(Ids(form.Rows), "");
  form.chkRemovedClick(false);
  EXPECT_EQ(Ids(form.Rows), "1,3");

  // A refused count keeps DefaultMasteryCount. " 3" is trimmed and accepted, and an empty abort
  // text means nothing aborted.
  EXPECT_EQ(AbortMessage([&] { form.btnMasteryClick("0"); }), "请填写1到9之间的整数。");
  EXPECT_EQ(form.MasteryCount, DefaultMasteryCount);
  EXPECT_EQ(AbortMessage([&] { form.btnMasteryClick(" 3"); }), "");
  EXPECT_EQ(form.MasteryCount, 3);

  // Nothing is due until tomorrow, so review aborts. Retake still opens a wrong-book test window,
  // which is kept in form.TestWindow.
  EXPECT_EQ(AbortMessage([&] { form.btnReviewClick(); }), TfrmWrongBook::NothingDueMessage);
  form.btnRetakeClick();
  ASSERT_TRUE(form.TestWindow);
  EXPECT_EQ(form.TestWindow->CurrentTest.TestKind, tkWrongBook);
  EXPECT_EQ(form.TestWindow->CurrentTest.Caption, WrongRetakeCaption);
}
