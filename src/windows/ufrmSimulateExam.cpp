// ufrmSimulateExam: the simulated exam setup dialog and the style rows it
// shares with the score settings dialog.
#include "windows/ufrmSimulateExam.h"

#include <algorithm>
#include <cassert>

#include "answer/ufrmTest.h"
#include "shell/prg.h"
#include "storage/clsTestSource.h"
#include "storage/clsTestStyle.h"
#include "storage/clsTestSubject.h"
#include "testbuild/clsCreateTest_RandTest.h"

// ---------------------------------------------------------------------------
// Style rows
// ---------------------------------------------------------------------------

int StyleLabelWidth(const std::string& Caption) { return static_cast<int>(GbkLength(Caption)) * StyleRowFontSize / 2; }

namespace {
// The column and row positions below are in pixels; ColumnGap also separates the left caption,
// edit and right caption inside one row.
constexpr int FirstColumnLeft = 31;
constexpr int SecondColumnLeft = 207;
constexpr int FirstRowTop = 12;
constexpr int RowPitch = 20;
constexpr int ColumnGap = 4;  // between the two columns, and inside a row
constexpr int RowRightMargin = 20;
constexpr int FormWidthMargin = 35;
}  // namespace

TStylePanels::TStylePanels(const std::string& RightCaption) {
  for (int i = 0; i < StylePanelCount; ++i) {
    TStylePanel& row = rows_[i];
    // Indexes 0-6 go to the first column and 7-13 to the second.
    row.Left = i < StylePanelsPerColumn ? FirstColumnLeft : SecondColumnLeft;
    // i % 7 gives the row's place within its column: index 8 (row 9) sits at 12 + 20 × 1 = 32.
    row.Top = FirstRowTop + RowPitch * (i % StylePanelsPerColumn);
    row.lblStyleBCaption = RightCaption;
  }
}

TStylePanel& TStylePanels::operator[](int N) {
  // The assert only checks in debug builds; ShowStylePanel checks N itself and throws instead.
  assert(N >= 1 && N <= StylePanelCount && "style rows are numbered 1-14");
  return rows_[N - 1];
}

const TStylePanel& TStylePanels::operator[](int N) const {
  assert(N >= 1 && N <= StylePanelCount && "style rows are numbered 1-14");
  return rows_[N - 1];
}

void TStylePanels::ShowStylePanel(int N, const TTestStyleRec& Style) {
  // N is checked before any row is touched, so a bad N leaves every row as it was.
  if (N < 1 || N > StylePanelCount) throw EStylePanelError(StylePanelRangeMessage);
  TStylePanel& row = rows_[N - 1];
  row.Visible = true;
  row.Tag = Style.StyleID;
  row.lblStyleFCaption = Style.Style;
}

void TStylePanels::ArrangeStylePanels(int BorderWidth, int& FormWidth) {
  int widest = 0;
  // Only visible rows count, so hidden rows with the default caption never widen the layout.
  for (const TStylePanel& row : rows_)
    if (row.Visible) widest = std::max(widest, StyleLabelWidth(row.lblStyleFCaption));
  for (TStylePanel& row : rows_) {
    if (!row.Visible) continue;
    // Every visible row uses the same widest value, so all edits line up. For "A型题" (5 GBK bytes,
    // width 5 × 12 / 2 = 30): 30 + 2 + 4 = 36.
    row.edtStyleLeft = widest + row.lblStyleFLeft + ColumnGap;
    // Continuing the example: 36 + 33 + 4 = 73.
    row.lblStyleBLeft = row.edtStyleLeft + row.edtStyleWidth + ColumnGap;
    // With the right caption "题" (width 12): 73 + 12 + 20 = 105. Every visible row has the same
    // caption and sizes, so all visible rows end with one width.
    row.Width = row.lblStyleBLeft + StyleLabelWidth(row.lblStyleBCaption) + RowRightMargin;
  }
  for (int i = StylePanelsPerColumn; i < StylePanelCount; ++i) {
    TStylePanel& row = rows_[i];
    if (!row.Visible) continue;
    const TStylePanel& left = rows_[i - StylePanelsPerColumn];
    // Row 8 (index 7) follows row 1 (index 0). Continuing the example: 31 + 105 + 4 = 140.
    row.Left = left.Left + left.Width + ColumnGap;
  }
  const TStylePanel& last = rows_[StylePanelsPerColumn - 1];
  if (last.Visible) {
    // Row 7 stands for the rows of both columns, since all visible rows share its width; the sum
    // is doubled for the two columns. With BorderWidth 0 and width 105: (0 + 105 + 35) × 2 = 280.
    const int needed = (BorderWidth + last.Width + FormWidthMargin) * 2;
    // FormWidth only grows, so 420 stays when 280 is needed.
    FormWidth = std::max(FormWidth, needed);
  }
}

int TStylePanels::VisibleCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const TStylePanel& r) { return r.Visible; }));
}

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------

TTestOptions SimulateExamOptions(uint8_t TestRang, size_t CheckedSubjects, size_t ListedSubjects, size_t CheckedSources,
                                 size_t ListedSources) {
  // Each condition adds one switch. With every subject and source checked and range trAll, the
  // result is 0.
  TTestOptions options = 0;
  if (TestRang != trAll) options |= toTestRang;
  // For example, 2 of 3 subjects checked sets toSubject, and 3 of 3 does not.
  if (CheckedSubjects < ListedSubjects) options |= toSubject;
  if (CheckedSources < ListedSources) options |= toSource;
  return options;
}

TTestHistoryRec SimulateExamTestRec() {
  TTestHistoryRec rec;
  rec.Caption = SimulateExamCaption;
  rec.CptID = NoChapterID;
  rec.OldHistoryID = NoHistoryID;
  rec.TestKind = tkSimulateExam;
  return rec;
}

std::shared_ptr<TfrmTest> StartSimulateExam(const TSimulateExamRec& Exam) {
  // The page is built before any window exists, so an abort in CreateTest opens no window.
  const std::string page = TCreateTest_RandTest().CreateTest(Exam);
  return ShowTestModal(page, SimulateExamTestRec(), false);
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

TfrmSimulateExam::TfrmSimulateExam() {
  Caption = WindowCaption;
  // This is only the starting width; ArrangeStylePanels may widen it.
  ClientWidth = 420;
  ClientHeight = 226;
}

void TfrmSimulateExam::FormCreate() {
  PageControl1ActivePage = sepCounts;
  TTestStyleArr styles;
  TTestStyle().GetStyles(styles);
  LoadStylePanels(styles);
  TTestSubjectArr subjects;
  TTestSubject().GetSubjects(subjects);
  LoadSubjectRange(subjects);
  TTestSourceArr sources;
  TTestSource().GetSources(sources);
  LoadSourceRange(sources);
}

void TfrmSimulateExam::LoadStylePanels(const TTestStyleArr& Styles) {
  // Style i goes to row i + 1, in catalogue order.
  for (size_t i = 0; i < Styles.size(); ++i) Rows.ShowStylePanel(static_cast<int>(i) + 1, Styles[i]);
  // ClientWidth is passed by reference and is grown here when the rows need more room.
  Rows.ArrangeStylePanels(BorderWidth, ClientWidth);
}

void TfrmSimulateExam::LoadSubjectRange(const TTestSubjectArr& ASubjects) {
  Subjects = ASubjects;
  // The check list is kept parallel to Subjects, as GetCheckedSubjects asserts.
  lvSubjectRangeChecked.assign(Subjects.size(), true);
}

void TfrmSimulateExam::LoadSourceRange(const TTestSourceArr& ASources) {
  Sources = ASources;
  lvSourceRangeChecked.assign(Sources.size(), true);
}

TStyleNumArr TfrmSimulateExam::GetStyleNums() const {
  TStyleNumArr nums;
  for (int n = 1; n <= StylePanelCount; ++n) {
    const TStylePanel& row = Rows[n];
    if (!row.Visible) continue;
    // An empty edit becomes "0", so it is skipped instead of failing TryStrToInt.
    const std::string text = row.edtStyleText.empty() ? "0" : row.edtStyleText;
    int count = 0;
    if (!TryStrToInt(text, count)) ShowFmtAndAbort(CountErrorMessage, text);
    // A negative count is skipped silently, like 0.
    if (count <= 0) continue;
    nums.push_back({row.Tag, count});
  }
  return nums;
}

ATestRang TfrmSimulateExam::GetTestRang() const {
  for (int i = 0; i < TestRangButtonCount; ++i)
    if (rbChecked[i]) return static_cast<ATestRang>(i);
  ShowInfoAndAbort(NoRangeMessage);
}

TTestSubjectArr TfrmSimulateExam::GetCheckedSubjects() const {
  assert(lvSubjectRangeChecked.size() == Subjects.size() && "one check box per listed subject");
  TTestSubjectArr checked;
  for (size_t i = 0; i < Subjects.size(); ++i)
    if (lvSubjectRangeChecked[i]) checked.push_back(Subjects[i]);
  return checked;
}

TTestSourceArr TfrmSimulateExam::GetCheckedSources() const {
  assert(lvSourceRangeChecked.size() == Sources.size() && "one check box per listed source");
  TTestSourceArr checked;
  for (size_t i = 0; i < Sources.size(); ++i)
    if (lvSourceRangeChecked[i]) checked.push_back(Sources[i]);
  return checked;
}

std::string TfrmSimulateExam::ValidateExamSettings(const TSimulateExamRec& AExam) {
  std::string message;
  // The counts are summed in long long, so many large int counts cannot overflow the total.
  long long total = 0;
  for (const TStyleNumRec& n : AExam.StyleNums) total += n.Count;
  if (total == 0) {
    // Each failing check sets the tab in turn. With no counts and no sources, sepSource ends in
    // front.
    PageControl1ActivePage = sepCounts;
    AppendLine(message, NoCountMessage);
  }
  if (AExam.Subjects.empty()) {
    PageControl1ActivePage = sepSubject;
    AppendLine(message, NoSubjectMessage);
  }
  if (AExam.Sources.empty()) {
    PageControl1ActivePage = sepSource;
    AppendLine(message, NoSourceMessage);
  }
  return message;
}

void TfrmSimulateExam::btnOKClick() {
  TSimulateExamRec exam;
  exam.StyleNums = GetStyleNums();
  exam.TestRang = GetTestRang();
  exam.Subjects = GetCheckedSubjects();
  exam.Sources = GetCheckedSources();
  exam.Options =
      SimulateExamOptions(exam.TestRang, exam.Subjects.size(), Subjects.size(), exam.Sources.size(), Sources.size());
  const std::string message = ValidateExamSettings(exam);
  if (!message.empty()) {
    ShowInfo(message);
    return;
  }
  // Exam is replaced only after every check passes, so a refused OK keeps the earlier Exam and
  // leaves ModalResult unchanged.
  Exam = std::move(exam);
  ModalResult = mrOK;
}
