// Tests of the notebook window's rules: what a row shows, the filters, the
// re-take caption, the mastery count's check and the CSV export (formula
// texts written as text).
#include <gtest/gtest.h>

#include "answer/clsDealTest.h"
#include "shell/clsCsvCell.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "support/TestHelpers.h"
#include "windows/ufrmWrongBook.h"

namespace {

const TDateTime Today = EncodeDate(2026, 3, 10) + 0.6;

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

TWrongBookItem Item(const char* Title, bool Wrong) {
  TWrongBookItem i;
  i.Title = Title;
  i.Wrong = Wrong;
  return i;
}

}  // namespace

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
  TWrongBookEntry group = Entry(5, 1, "科目", 1, "章", "病例");
  group.Items = {Item("小题一", false), Item("小题二", true)};
  EXPECT_EQ(WrongBookRowTexts(group, Today).Items, (std::vector<std::string>{"（1）小题一", "（2）小题二　✗"}));
}

TEST(WrongBookWindow, FiltersAndRetakeCaption) {
  const TWrongBookEntryArr all = {Entry(1, 1, "甲科", 1, "一章", "a"), Entry(2, 1, "甲科", 2, "二章", "b"),
                                  Entry(3, 1, "甲科", 2, "二章", "c"), Entry(4, 2, "乙科", 3, "三章", "d")};
  const auto subjects = SubjectChoices(all);
  ASSERT_EQ(subjects.size(), 3u);
  EXPECT_EQ(subjects[0].Caption, "全部科目");
  EXPECT_EQ(subjects[0].Count, 4);
  EXPECT_EQ(subjects[1].ID, 1);
  EXPECT_EQ(subjects[1].Count, 3);
  EXPECT_EQ(subjects[2].Caption, "乙科");
  const auto chapters = ChapterChoices(all, 1);
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0].Count, 3);
  EXPECT_EQ(chapters[2].Caption, "二章");
  EXPECT_EQ(chapters[2].Count, 2);
  EXPECT_EQ(ChapterChoices(all, -1).size(), 4u);
  EXPECT_EQ(FilterEntries(all, 1, 2).size(), 2u);
  EXPECT_EQ(FilterEntries(all, -1, -1).size(), 4u);
  EXPECT_EQ(FilterEntries(all, 2, 1).size(), 0u);

  const struct {
    int SbjID, CptID, Count;
    const char* Caption;
  } captions[] = {{-1, -1, 4, "重做全部错题（4）"}, {1, -1, 3, "重做本科目错题（3）"}, {1, 2, 2, "重做本章错题（2）"}};
  for (const auto& c : captions) EXPECT_EQ(RetakeCaption(c.SbjID, c.CptID, c.Count), c.Caption);
  EXPECT_EQ(TodayReviewText(0), "今日复习 0 题");
}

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

TEST(WrongBookWindow, CSVIsUtf8WithItsMarkAndQuotesWhereNeeded) {
  TWrongBookEntry plain = Entry(1, 1, "甲科", 1, "一章", "题干");
  TWrongBookEntry quoted = Entry(2, 1, "甲科", 1, "一章", "他说\"对,错\"");
  quoted.Items = {Item("小题", true)};
  const std::string csv = WrongBookCSV({plain, quoted}, Today);
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF科目,章节,题型,试题,错误次数,最后答错,下次复习\r\n"
            "甲科,一章,单选题,题干,2,2026-03-08,2026-03-12\r\n"
            "甲科,一章,单选题,\"他说\"\"对,错\"\"\n（1）小题　✗\",2,2026-03-08,2026-03-12\r\n");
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

// Bank texts that a spreadsheet would run as formulas are written as text
// (the mark "'" first), and the mark comes off again for the very text.
TEST(WrongBookWindow, CSVWritesFormulaTextsAsText) {
  TWrongBookEntry e = Entry(1, 1, "=cmd|' /C calc'!A0", 1, "@SUM(A1:A9)", "=HYPERLINK(\"http://x\",\"看\")");
  e.Style = "'+自带标记";
  e.Items = {Item("-1", false)};
  const std::string csv = WrongBookCSV({e}, Today);
  const std::string row = csv.substr(csv.find("\r\n") + 2);
  EXPECT_EQ(row,
            "'=cmd|' /C calc'!A0,'@SUM(A1:A9),''+自带标记,\"'=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\n（1）-1\","
            "2,2026-03-08,2026-03-12\r\n");
  size_t from = 0;
  for (const std::string& text : {e.Subject, e.Chapter, e.Style}) {
    const size_t comma = row.find(',', from);
    EXPECT_EQ(CsvFieldText(row.substr(from, comma - from)), text);
    from = comma + 1;
  }
}

namespace {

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
  TDealTest().SaveTest(rec, {{1, NoChildTable, 0, "A", "B", 1, 1, 0, false, "B"},
                             {2, NoChildTable, 0, "A", "A", 1, 1, 1, true, "A"},
                             {3, NoChildTable, 0, "A", "B", 1, 1, 0, false, "B"}});

  TfrmWrongBook form;
  form.FormCreate();
  EXPECT_EQ(Ids(form.Rows), "1,3");
  EXPECT_EQ(form.Chapters.size(), 3u);
  EXPECT_EQ(form.DueCount, 0) << "due tomorrow";
  EXPECT_TRUE(form.RetakeEnabled());
  EXPECT_FALSE(form.ToggleEnabled());

  form.cboChapterChange(2);
  EXPECT_EQ(Ids(form.Rows), "3");
  EXPECT_EQ(RetakeCaption(form.CurrentSbjID(), form.CurrentCptID(), 1), "重做本章错题（1）");
  EXPECT_EQ(AbortMessage([&] { form.btnToggleClick(); }), TfrmWrongBook::NoRowMessage);
  form.ListChange(0);
  form.btnToggleClick();
  EXPECT_EQ(Ids(form.Rows), "1") << "the emptied chapter gives way to all chapters";

  form.chkRemovedClick(true);
  EXPECT_EQ(Ids(form.Rows), "3");
  EXPECT_FALSE(form.RetakeEnabled());
  form.ListChange(0);
  form.btnToggleClick();
  EXPECT_EQ(Ids(form.Rows), "");
  form.chkRemovedClick(false);
  EXPECT_EQ(Ids(form.Rows), "1,3");

  EXPECT_EQ(AbortMessage([&] { form.btnMasteryClick("0"); }), "请填写1到9之间的整数。");
  EXPECT_EQ(form.MasteryCount, DefaultMasteryCount);
  EXPECT_EQ(AbortMessage([&] { form.btnMasteryClick(" 3"); }), "");
  EXPECT_EQ(form.MasteryCount, 3);

  EXPECT_EQ(AbortMessage([&] { form.btnReviewClick(); }), TfrmWrongBook::NothingDueMessage);
  form.btnRetakeClick();
  ASSERT_TRUE(form.TestWindow);
  EXPECT_EQ(form.TestWindow->CurrentTest.TestKind, tkWrongBook);
  EXPECT_EQ(form.TestWindow->CurrentTest.Caption, WrongRetakeCaption);
}
