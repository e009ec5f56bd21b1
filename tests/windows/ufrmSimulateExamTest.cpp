// Tests of the simulated exam setup: the style rows' layout, the record OK
// collects and its refusals as tables, the dialog on a bank of two subjects
// and two sources, and an exam drawn, marked and saved as a simulated exam.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "answer/ufrmTest.h"
#include "shell/prg.h"
#include "support/FixtureBank.h"
#include "support/TempBank.h"
#include "windows/ufrmSimulateExam.h"
#include "support/TestHelpers.h"

namespace {

TTestStyleRec Style(int StyleID, const std::string& Name) {
  TTestStyleRec s;
  s.StyleID = StyleID;
  s.Style = Name;
  s.Score = 1;
  return s;
}

TTestStyleArr Styles(int Count) {
  TTestStyleArr list;
  // StyleIDs start at 11, so a row's Tag can be told apart from its row number; Styles(3) gives
  // IDs 11, 12 and 13 named 题型1 to 题型3, each scored 1.
  for (int i = 1; i <= Count; ++i) list.push_back(Style(10 + i, "题型" + std::to_string(i)));
  return list;
}

// A dialog over Count styles (StyleIDs 11, 12, ...), subjects 1-3 and
// sources 1-2, all checked, every count at its "10".
void Prepare(TfrmSimulateExam& Form, int Count = 3) {
  Form.LoadStylePanels(Styles(Count));
  Form.LoadSubjectRange({{1, "甲科", 0, true}, {2, "乙科", 0, true}, {3, "丙科", 0, true}});
  Form.LoadSourceRange({{1, "真题"}, {2, "模拟"}});
}

std::string AbortMessage(TfrmSimulateExam& Form) {
  // Runs btnOKClick through the helper from TestHelpers and returns the message of the abort it
  // raises, so a refusal by exception can be compared as text.
  return ::AbortMessage([&] { Form.btnOKClick(); });
}

// The first row of a query on the bank, its columns as text joined by "|".
std::string FirstRow(const std::string& DbFileName, const std::string& Sql) {
  sqlite3* db = nullptr;
  std::string row;
  // An empty string comes back when the file cannot be opened, the SQL does not prepare or the
  // query yields no row.
  if (sqlite3_open(DbFileName.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, Sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        // A NULL column reads as empty text and "|" goes only between columns, so the columns a,
        // NULL and c join to "a||c".
        row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "");
      }
    }
    // Runs even when preparing failed; sqlite3_finalize on a null statement does nothing.
    sqlite3_finalize(st);
  }
  // Closed outside the if because sqlite3_open can hand back a connection even when it reports an
  // error; closing a null handle does nothing.
  sqlite3_close(db);
  return row;
}

// Collects the boxes ShowInfo shows while the object lives.
struct TInfoBoxes {
  std::vector<std::string> Shown;
  TInfoBoxes() {
    // Every ShowInfo message goes into Shown until the destructor clears the sink, so messages
    // from other tests never reach a destroyed object.
    SetInfoSink([this](const std::string& m) { Shown.push_back(m); });
  }
  ~TInfoBoxes() { SetInfoSink(nullptr); }
};

}  // namespace

// --- Style rows ----------------------------------------------------------------

TEST(SimulateExamRows, LabelWidthCountsGbkCells) {
  // The cases fit 6 px per GBK cell: "A型题" is 1 + 2 + 2 = 5 cells, 30 px; "A1型题（单句型）" is 16 cells,
  // 96 px; an empty name is 0.
  EXPECT_EQ(StyleLabelWidth(""), 0);
  EXPECT_EQ(StyleLabelWidth("A型题"), 30);
  EXPECT_EQ(StyleLabelWidth("A1型题（单句型）"), 96);
}

TEST(SimulateExamRows, RowsFitTheWidestNameAndSecondColumnFollowsTheFirst) {
  struct Case {
    const char* What;
    TTestStyleArr List;
    int FirstColumnEditLeft;  // all visible rows share it
    int RowWidth;
    int SecondColumnLeft;  // 0: no second column
    int FormWidth;
  };
  TTestStyleArr seven = Styles(7);
  // 11 double-cell characters give 22 cells, 22 * 6 = 132 px, the widest label of the seven.
  seven[3].Style = "案例分析题（共用题干）";  // 11 characters, 132 px
  TTestStyleArr nine = Styles(9);
  const Case cases[] = {
      // widest 30 px: edit at 30 + 2 + 4, right caption at 36 + 33 + 4 = 73,
      // panel 73 + 12 + 20; the form is wide enough.
      {"three short names", Styles(3), 36, 105, 0, 420},
      {"seven rows, one long name widens the form", seven, 138, 207, 0, (2 + 207 + 35) * 2},
      {"nine rows use the second column", nine, 36, 105, 31 + 105 + 4, 420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TfrmSimulateExam form;
    form.LoadStylePanels(c.List);
    // Each loaded style shows one row and the form width follows the layout, with 420 as the width
    // in the cases whose rows are narrow.
    EXPECT_EQ(form.Rows.VisibleCount(), static_cast<int>(c.List.size()));
    // In the long-name case the edit sits at 132 + 2 + 4 = 138, the right caption at 138 + 37 =
    // 175 and the row is 175 + 12 + 20 = 207 wide, so the form grows to (2 + 207 + 35) * 2 = 488.
    EXPECT_EQ(form.ClientWidth, c.FormWidth);
    for (int n = 1; n <= StylePanelCount; ++n) {
      const TStylePanel& row = form.Rows[n];
      // Rows past the loaded styles stay hidden up to StylePanelCount.
      if (n > static_cast<int>(c.List.size())) {
        EXPECT_FALSE(row.Visible) << n;
        continue;
      }
      EXPECT_EQ(row.Tag, c.List[n - 1].StyleID);
      EXPECT_EQ(row.lblStyleFCaption, c.List[n - 1].Style);
      EXPECT_EQ(row.edtStyleText, "10");
      EXPECT_EQ(row.edtStyleLeft, c.FirstColumnEditLeft) << n;
      EXPECT_EQ(row.lblStyleBLeft, c.FirstColumnEditLeft + 33 + 4) << n;
      EXPECT_EQ(row.Width, c.RowWidth) << n;
      // Seven rows fit a column, 20 px apart from 12; row 8 returns to the top, 12 + 20 * 0 = 12,
      // in the second column at 31 + 105 + 4 = 140.
      EXPECT_EQ(row.Top, 12 + 20 * ((n - 1) % 7)) << n;
      EXPECT_EQ(row.Left, n <= 7 ? 31 : c.SecondColumnLeft) << n;
    }
  }
}

TEST(SimulateExamRows, AFifteenthStyleIsRefusedAndRowsStayUnarranged) {
  TfrmSimulateExam form;
  try {
    // The fifteenth style is refused with an EStylePanelError after the first 14 rows have been
    // filled.
    form.LoadStylePanels(Styles(15));
    FAIL() << "15 styles were accepted";
  } catch (const EStylePanelError& e) {
    EXPECT_STREQ(e.what(), "题型的编号只能在1-14之间");
  }
  // The 14 rows loaded before the refusal stay visible but keep the positions they had before
  // layout, not the 36 a short name would give.
  EXPECT_EQ(form.Rows.VisibleCount(), 14);
  EXPECT_EQ(form.Rows[1].edtStyleLeft, 78);  // first position, not arranged
  EXPECT_EQ(form.Rows[8].Left, 207);
}

// --- OK ------------------------------------------------------------------------

TEST(SimulateExamOK, DefaultsGiveEveryStyleTenAndNoConditions) {
  TfrmSimulateExam form;
  Prepare(form, 3);
  // Declared after Prepare so only the boxes shown by OK are collected.
  TInfoBoxes boxes;
  form.btnOKClick();
  EXPECT_EQ(form.ModalResult, mrOK);
  EXPECT_TRUE(boxes.Shown.empty());
  ASSERT_EQ(form.Exam.StyleNums.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(form.Exam.StyleNums[i].StyleID, 11 + i);
    EXPECT_EQ(form.Exam.StyleNums[i].Count, 10);
  }
  // With every subject and source checked and the first range, Options stays 0 and both lists keep
  // all their entries.
  EXPECT_EQ(form.Exam.TestRang, trAll);
  EXPECT_EQ(form.Exam.Options, 0);
  EXPECT_EQ(form.Exam.Subjects.size(), 3u);
  EXPECT_EQ(form.Exam.Sources.size(), 2u);
}

TEST(SimulateExamOK, RecordOfTheChoice) {
  struct Case {
    const char* What;
    std::vector<std::string> Counts;  // rows 1-3
    int Range;
    std::vector<bool> SubjectsChecked, SourcesChecked;
    std::vector<std::pair<int, int>> StyleNums;
    std::vector<int> SbjIDs, SrcIDs;
    int Options;
  };
  const Case cases[] = {
      {"zero, empty and negative counts are skipped",
       {"0", "", "-3"},
       0,
       {true, true, true},
       {true, true},
       {},
       {},
       {},
       -1},
      {"one subject unchecked",
       {"20", "0", "5"},
       0,
       {true, false, true},
       {true, true},
       {{11, 20}, {13, 5}},
       {1, 3},
       {1, 2},
       toSubject},
      {"wrong answers from one source",
       {"3", "3", "3"},
       2,
       {true, true, true},
       {false, true},
       {{11, 3}, {12, 3}, {13, 3}},
       {1, 2, 3},
       {2},
       toTestRang | toSource},
      {"favourites of one subject and source, leading blank",
       {" 7", "0", "0"},
       4,
       {false, true, false},
       {true, false},
       {{11, 7}},
       {2},
       {1},
       toTestRang | toSubject | toSource},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TfrmSimulateExam form;
    Prepare(form, 3);
    for (int n = 1; n <= 3; ++n) form.Rows[n].edtStyleText = c.Counts[n - 1];
    // Clears every range button before choosing one, so the radio index is the range stored in
    // TestRang.
    form.rbChecked = {};
    form.rbChecked[c.Range] = true;
    form.lvSubjectRangeChecked = c.SubjectsChecked;
    form.lvSourceRangeChecked = c.SourcesChecked;
    TInfoBoxes boxes;
    form.btnOKClick();
    if (c.Options < 0) {
      EXPECT_EQ(form.ModalResult, mrNone);
      EXPECT_EQ(boxes.Shown, std::vector<std::string>{"请设置题量！"});
      continue;
    }
    EXPECT_EQ(form.ModalResult, mrOK);
    // Pairs of StyleID and count in row order, zero and negative rows left out.
    std::vector<std::pair<int, int>> nums;
    for (const TStyleNumRec& n : form.Exam.StyleNums) nums.push_back({n.StyleID, n.Count});
    EXPECT_EQ(nums, c.StyleNums);
    EXPECT_EQ(form.Exam.TestRang, c.Range);
    std::vector<int> sbj, src;
    for (const auto& s : form.Exam.Subjects) sbj.push_back(s.SbjID);
    for (const auto& s : form.Exam.Sources) src.push_back(s.SrcID);
    EXPECT_EQ(sbj, c.SbjIDs);
    EXPECT_EQ(src, c.SrcIDs);
    EXPECT_EQ(form.Exam.Options, c.Options);
  }
}

TEST(SimulateExamOK, MissingChoicesAreShownTogetherWithTheLastTabInFront) {
  struct Case {
    const char* What;
    bool NoCounts, NoSubjects, NoSources;
    std::string Message;
    int Page;
  };
  const Case cases[] = {
      {"no subject", false, true, false, "最少要选择一个试题科目！", sepSubject},
      {"no source", false, false, true, "最少要选择一个试题来源！", sepSource},
      {"no count, no source", true, false, true, "请设置题量！\r\n最少要选择一个试题来源！", sepSource},
      {"all three", true, true, true, "请设置题量！\r\n最少要选择一个试题科目！\r\n最少要选择一个试题来源！",
       sepSource},
      {"no count only", true, false, false, "请设置题量！", sepCounts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TfrmSimulateExam form;
    Prepare(form, 2);
    // Starting on sepRange makes the switch of tab visible even when only the counts are missing.
    form.PageControl1ActivePage = sepRange;  // the learner was on another tab
    // Both rows of the two-style dialog are zeroed, since one non-zero row is enough for a count.
    if (c.NoCounts) form.Rows[1].edtStyleText = form.Rows[2].edtStyleText = "0";
    if (c.NoSubjects) form.lvSubjectRangeChecked.assign(3, false);
    if (c.NoSources) form.lvSourceRangeChecked.assign(2, false);
    TInfoBoxes boxes;
    form.btnOKClick();
    EXPECT_EQ(form.ModalResult, mrNone);
    EXPECT_EQ(boxes.Shown, std::vector<std::string>{c.Message});
    EXPECT_EQ(form.PageControl1ActivePage, c.Page);
  }
}

TEST(SimulateExamOK, ACountThatIsNoNumberOrNoRangeAborts) {
  const struct {
    const char* Text;
    std::string Message;
  } counts[] = {{"abc", "请正确填写题量，abc不是有效的数字"},
                {"1.5", "请正确填写题量，1.5不是有效的数字"},
                {"5 ", "请正确填写题量，5 不是有效的数字"},
                {"十", "请正确填写题量，十不是有效的数字"}};
  for (const auto& c : counts) {
    TfrmSimulateExam form;
    Prepare(form, 3);
    form.Rows[2].edtStyleText = c.Text;
    EXPECT_EQ(AbortMessage(form), c.Message);
    EXPECT_EQ(form.ModalResult, mrNone);
  }
  TfrmSimulateExam form;
  Prepare(form, 3);
  // No range chosen aborts with its own message before any record is made.
  form.rbChecked = {};
  EXPECT_EQ(AbortMessage(form), "请选择试题范围！");
  EXPECT_EQ(form.ModalResult, mrNone);
}

TEST(SimulateExamOK, ACatalogueThatStoppedPreparingCanOnlyReportTheLists) {
  TTempBank bank;
  // Fifteen styles in the bank make FormCreate throw while filling rows, before the subject and
  // source lists are read.
  for (int id = 1; id <= 15; ++id) bank.AddStyle(id, "题型" + std::to_string(id), "ATEST", 1, id);
  bank.Exec(
      "INSERT INTO [Subject] ([SbjID],[Subject],[Sortid]) VALUES (1,'甲科',1);"
      "INSERT INTO [Source] ([SrcID],[Source],[Sortid]) VALUES (1,'真题',1);");
  TfrmSimulateExam form;
  EXPECT_THROW(form.FormCreate(), EStylePanelError);
  EXPECT_TRUE(form.Subjects.empty());
  EXPECT_TRUE(form.Sources.empty());
  TInfoBoxes boxes;
  form.btnOKClick();
  EXPECT_EQ(form.ModalResult, mrNone);
  // No count message appears, so the rows filled before the refusal still supply counts; only the
  // two empty lists are reported.
  EXPECT_EQ(boxes.Shown, std::vector<std::string>{"最少要选择一个试题科目！\r\n最少要选择一个试题来源！"});
}

TEST(SimulateExamRules, OptionsAndHistoryRecord) {
  // A flag is set when the range is not trAll or fewer entries are checked than listed: 1 of 3
  // subjects and 1 of 2 sources give toSubject | toSource.
  EXPECT_EQ(SimulateExamOptions(trAll, 3, 3, 2, 2), 0);
  EXPECT_EQ(SimulateExamOptions(trNew, 3, 3, 2, 2), toTestRang);
  EXPECT_EQ(SimulateExamOptions(trAll, 1, 3, 1, 2), toSubject | toSource);
  // The history record of a simulated exam belongs to no chapter and replaces no earlier history.
  const TTestHistoryRec rec = SimulateExamTestRec();
  EXPECT_EQ(rec.Caption, "模拟考试");
  EXPECT_EQ(rec.TestKind, tkSimulateExam);
  EXPECT_EQ(rec.CptID, NoChapterID);
  EXPECT_EQ(rec.OldHistoryID, NoHistoryID);
}

// --- On a bank -------------------------------------------------------------------

namespace {

// Two sources and two subjects; chapter 1 (source 1, subject 1) holds two
// single-answer questions and one true/false question, chapter 2 (source 2,
// subject 2) one single-answer question. AllTestIDs 1-3 in chapter 1, 4 in 2.
const char* const TwoSubjectIni =
    "[AppInfo]\nAppName = 知行题苑\nAppEName = LorvaneTest\nAppVersion = 测试版\n"
    "\n[Source 1]\nName = 真题\n\n[Source 2]\nName = 模拟\n"
    "\n[Subject 1]\nName = 甲科\n\n[Subject 2]\nName = 乙科\n"
    "\n[Style 1]\nName = 单选题\nType = ATEST\nScore = 1.5\n"
    "\n[Style 2]\nName = 判断题\nType = PDTEST\nScore = 1\n"
    "\n[Chapter 1]\nSource = 1\nSubject = 1\nName = 第一章\nFile = chapters/c1.txt\n"
    "\n[Chapter 2]\nSource = 2\nSubject = 2\nName = 第二章\nFile = chapters/c2.txt\n";

// The "== 1" and "== 2" headers choose Style 1 or 2; single-answer questions score 1.5 and
// true/false questions 1.
TFixtureFileList TwoSubjectBank() {
  return {{"bank.ini", TwoSubjectIni},
          {"chapters/c1.txt",
           "== 1\nQ: 甲一\nA: 对\nB: 错\nAnswer: B\n\n== 1\nQ: 甲二\nA: 对\nB: 错\nAnswer: A\n\n"
           "== 2\nQ: 甲三\nA: 正确\nB: 错误\nAnswer: A\n"},
          {"chapters/c2.txt", "== 1\nQ: 乙一\nA: 对\nB: 错\nAnswer: A\n"}};
}

}  // namespace

TEST(SimulateExamOnBank, ListsTheCatalogueAllChecked) {
  TFixtureBank bank(TwoSubjectBank());
  TfrmSimulateExam form;
  // FormCreate reads styles, subjects and sources from the bank in their order and checks every
  // subject and source.
  form.FormCreate();
  EXPECT_EQ(form.Caption, "模拟考试");
  EXPECT_EQ(form.PageControl1ActivePage, sepCounts);
  EXPECT_EQ(form.Rows.VisibleCount(), 2);
  EXPECT_EQ(form.Rows[1].lblStyleFCaption, "单选题");
  EXPECT_EQ(form.Rows[2].Tag, 2);
  ASSERT_EQ(form.Subjects.size(), 2u);
  EXPECT_EQ(form.Subjects[1].Subject, "乙科");
  ASSERT_EQ(form.Sources.size(), 2u);
  EXPECT_EQ(form.Sources[0].Source, "真题");
  EXPECT_EQ(form.lvSubjectRangeChecked, std::vector<bool>(2, true));
  EXPECT_EQ(form.lvSourceRangeChecked, std::vector<bool>(2, true));
}

TEST(SimulateExamOnBank, AnExamOfOneSubjectIsShownMarkedAndSavedAsSimulatedExam) {
  TFixtureBank bank(TwoSubjectBank());
  TfrmSimulateExam form;
  form.FormCreate();
  // Row 2 is the true/false style, so only single-answer questions of 甲科 remain: 甲一 and 甲二.
  form.Rows[2].edtStyleText = "0";             // single-answer questions only
  form.lvSubjectRangeChecked = {true, false};  // 甲科 only
  form.btnOKClick();
  ASSERT_EQ(form.ModalResult, mrOK);

  auto test = StartSimulateExam(form.Exam);
  ASSERT_TRUE(test);
  EXPECT_EQ(test->CurrentTest.Caption, "模拟考试");
  EXPECT_EQ(test->CurrentTest.TestKind, tkSimulateExam);
  // A simulated exam forbids copying, while the marked lists allow it.
  EXPECT_FALSE(test->CopyAllowed);
  const std::string& page = test->WebBrowser1.DocumentText;
  EXPECT_NE(page.find("甲一"), std::string::npos);
  EXPECT_NE(page.find("甲二"), std::string::npos);
  EXPECT_EQ(page.find("甲三"), std::string::npos) << "a style with count 0 was drawn";
  EXPECT_EQ(page.find("乙一"), std::string::npos) << "an unchecked subject was drawn";

  // Question 1 gets the reply B, its key, and question 2 no reply, so one of the two is right.
  const TTestNavigation nav = test->WebBrowser1BeforeNavigate2(
      "", "ID_1_NoChildTable_0_1_Reply=B&ID_1_NoChildTable_0_1_Answer=B&ID_2_NoChildTable_0_1_Answer=A");
  ASSERT_TRUE(nav.Marked);
  const int historyID = test->SaveMarkedTest();
  ASSERT_GT(historyID, 0);
  // One of two right at 1.5 points each.
  EXPECT_EQ(FirstRow(bank.DbFileName(),
                     "SELECT [Caption],[TestKind],[Cptid],[OldHistoryID],[TestNum],[RightTestNum],[Score],[UserScore]"
                     " FROM [History] WHERE [HistoryID]=" +
                         std::to_string(historyID)),
            "模拟考试|2|-1|-1|2|1|3.0|1.5");
}

TEST(SimulateExamOnBank, ARangeWithoutQuestionsAbortsWithTheBuildersMessage) {
  TFixtureBank bank(TwoSubjectBank());
  TfrmSimulateExam form;
  form.FormCreate();
  // The dialog accepts a range whatever the bank holds; only drawing the exam finds it empty.
  form.rbChecked = {false, false, true, false, false};  // wrong answers: none yet
  form.btnOKClick();
  ASSERT_EQ(form.ModalResult, mrOK);
  try {
    // An exam without questions is refused by the builder with an EInfoAbort instead of a window.
    StartSimulateExam(form.Exam);
    FAIL() << "an empty exam was shown";
  } catch (const EInfoAbort& e) {
    EXPECT_EQ(e.Message(), "没有试题可以显示，请重新设置模拟考试的条件。");
  }
}
