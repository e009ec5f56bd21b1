// ufrmSimulateExam: the simulated exam setup dialog "模拟考试" — how many
// questions of each style, from which range, subjects and sources — handed
// back as a TSimulateExamRec; and the fourteen style rows (count or score per
// style) it shares with the score settings dialog. Writes nothing to the
// database.
#pragma once

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"

class TfrmTest;

// ---------------------------------------------------------------------------
// The style rows pnlStyle1 ... pnlStyle14
// ---------------------------------------------------------------------------

/// A catalogue with more styles than there are rows.
class EStylePanelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int StylePanelCount = 14;
inline constexpr int StylePanelsPerColumn = 7;
inline constexpr const char* StylePanelRangeMessage = "题型的编号只能在1-14之间";

/// The width in pixels of a row label's caption: the rows are drawn in a
/// monospaced CJK font of StyleRowFontSize pixels, where a character takes
/// one cell per GBK byte (a Chinese character two, a Latin letter one).
inline constexpr int StyleRowFontSize = 12;
int StyleLabelWidth(const std::string& Caption);

/// One row: the borderless panel pnlStyleN (Tag = the StyleID shown) with the
/// left caption lblStyleFN, the edit edtStyleN and the right caption
/// lblStyleBN. Positions are relative to the panel; the panel's to its tab.
struct TStylePanel {
  bool Visible = false;
  int Tag = 0;
  int Left = 0, Top = 0, Width = 169, Height = 18;
  std::string lblStyleFCaption = "A型题";
  int lblStyleFLeft = 2, lblStyleFTop = 3;
  std::string edtStyleText = "10";
  int edtStyleLeft = 78, edtStyleWidth = 33, edtStyleHeight = 18;
  std::string lblStyleBCaption = "题";
  int lblStyleBLeft = 115, lblStyleBTop = 3;
};

/// The fourteen rows as first placed (all hidden): rows 1-7 in a
/// column at x = 31, rows 8-14 at x = 207, row k of a column at
/// y = 12 + 20 (k - 1). RightCaption is the text of every lblStyleBN.
class TStylePanels {
 public:
  explicit TStylePanels(const std::string& RightCaption);

  /// Row N (1-based). N must lie in 1 ... 14.
  TStylePanel& operator[](int N);
  const TStylePanel& operator[](int N) const;

  /// Shows row N for Style: visible, Tag = StyleID, left caption = its name.
  /// N outside 1 ... 14 throws EStylePanelError "题型的编号只能在1-14之间".
  void ShowStylePanel(int N, const TTestStyleRec& Style);
  /// Fits the visible rows to the widest left caption: each edit stands 4
  /// pixels right of that width, the right caption 4 pixels right of the
  /// edit, the panel ends 20 pixels after it; a second-column row starts 4
  /// pixels right of its first-column neighbour. When row 7 is visible,
  /// FormWidth grows to (BorderWidth + width of row 7 + 35) x 2 if narrower.
  void ArrangeStylePanels(int BorderWidth, int& FormWidth);

  int VisibleCount() const;

 private:
  std::array<TStylePanel, StylePanelCount> rows_;
};

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

/// The tabs of PageControl1, by index.
enum TSimulateExamPage : int {
  sepCounts = 0,   // TabSheet1 "设置题量"
  sepRange = 1,    // TabSheet2 "试题范围"
  sepSubject = 2,  // TabSheet3 "试题科目"
  sepSource = 3,   // TabSheet4 "试题来源"
};
inline constexpr int SimulateExamPageCount = 4;
inline constexpr const char* SimulateExamPageCaptions[SimulateExamPageCount] = {"设置题量", "试题范围", "试题科目",
                                                                                "试题来源"};

/// The range radio buttons in order: their index is the ATestRang value.
inline constexpr int TestRangButtonCount = 5;
inline constexpr const char* TestRangButtonNames[TestRangButtonCount] = {"rbAllTest", "rbNewTest", "rbErrTest",
                                                                         "rbStartTest", "rbFavTest"};
inline constexpr const char* TestRangButtonCaptions[TestRangButtonCount] = {"全部试题", "练习新题", "错题重做",
                                                                            "星级试题", "精华试题"};

class TfrmSimulateExam : public TfrmBaseModalForm {
 public:
  TfrmSimulateExam();
  const char* ClassName() const override { return "TfrmSimulateExam"; }

  static constexpr const char* WindowCaption = "模拟考试";
  static constexpr const char* btnOKCaption = "开始考试";
  static constexpr const char* SubjectColumn = "科目名称";
  static constexpr const char* SourceColumn = "来源名称";
  static constexpr int ColumnWidth = 350;
  static constexpr const char* CountErrorMessage = "请正确填写题量，%s不是有效的数字";
  static constexpr const char* NoRangeMessage = "请选择试题范围！";
  static constexpr const char* NoCountMessage = "请设置题量！";
  static constexpr const char* NoSubjectMessage = "最少要选择一个试题科目！";
  static constexpr const char* NoSourceMessage = "最少要选择一个试题来源！";

  /// The first tab, then the style rows, the subjects and the sources from
  /// the catalogue (each list all checked). More than 14 styles throws
  /// EStylePanelError at the fifteenth: the rows shown so far stay
  /// unarranged and both lists stay empty, as the dialog then opens.
  void FormCreate();
  /// The steps of FormCreate with given catalogue arrays.
  void LoadStylePanels(const TTestStyleArr& Styles);
  void LoadSubjectRange(const TTestSubjectArr& ASubjects);
  void LoadSourceRange(const TTestSourceArr& ASources);

  /// Collects Exam from the controls. A count that is no integer aborts
  /// (EInfoAbort) with "请正确填写题量，%s不是有效的数字", no range chosen with
  /// "请选择试题范围！". Missing counts, subjects or sources are shown in one
  /// box (ShowInfo), their tab brought to the front, and the dialog stays
  /// open (ModalResult mrNone); otherwise it closes with mrOK.
  void btnOKClick() override;

  /// (StyleID, count) of every visible row whose count is above 0, in row
  /// order; an empty edit counts 0.
  TStyleNumArr GetStyleNums() const;
  ATestRang GetTestRang() const;
  TTestSubjectArr GetCheckedSubjects() const;
  TTestSourceArr GetCheckedSources() const;
  /// The message of the failing checks, one per line (CR LF), "" when all
  /// pass; the tab of the last failing check comes to the front.
  std::string ValidateExamSettings(const TSimulateExamRec& AExam);

  // Controls.
  int PageControl1ActivePage = sepCounts;
  TStylePanels Rows{"题"};
  std::array<bool, TestRangButtonCount> rbChecked{true, false, false, false, false};
  TTestSubjectArr Subjects;  // item i of lvSubjectRange
  std::vector<bool> lvSubjectRangeChecked;
  TTestSourceArr Sources;  // item i of lvSourceRange
  std::vector<bool> lvSourceRangeChecked;

  TSimulateExamRec Exam;  // what OK collected
};

/// The condition switches of an exam: range other than "all", fewer subjects
/// or fewer sources checked than listed.
TTestOptions SimulateExamOptions(uint8_t TestRang, size_t CheckedSubjects, size_t ListedSubjects, size_t CheckedSources,
                                 size_t ListedSources);

/// The history record a simulated exam starts with: "模拟考试", no chapter, no
/// old history, TestKind 2.
TTestHistoryRec SimulateExamTestRec();

/// Draws the exam's questions and shows them in a new modal test window
/// (copying off). An exam with no matching question aborts with the
/// builder's message and shows nothing.
std::shared_ptr<TfrmTest> StartSimulateExam(const TSimulateExamRec& Exam);
