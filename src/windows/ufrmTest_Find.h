// ufrmTest_Find: the search dialog "试题查找" — a keyword (tab "查找内容")
// and the subjects to search (tab "查找范围"), checked on OK and handed back
// as a TTest_FindOptionRec. Writes nothing to the database.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "shell/dtTest.h"
#include "shell/ufrmBaseModalForm.h"

/// A refused keyword: the message is shown as an error and the dialog stays
/// open.
class ETestFindError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Characters (not bytes) of a UTF-8 text: one Chinese character is one.
size_t Utf8CharCount(const std::string& Text);

/// The keys of the dialog's edit box that matter.
enum TFindKey : int {
  fkOther = 0,
  fkEnter = 13,  // VK_RETURN
};

class TfrmTest_Find : public TfrmBaseModalForm {
 public:
  TfrmTest_Find();
  const char* ClassName() const override { return "TfrmTest_Find"; }

  static constexpr const char* WindowCaption = "试题查找";
  static constexpr const char* btnOKFindCaption = "查找";
  static constexpr const char* TabSheet1Caption = "查找内容";
  static constexpr const char* TabSheet2Caption = "查找范围";
  static constexpr const char* KeyWordLabel = "查找内容";
  static constexpr const char* SubjectColumn = "科目名称";
  static constexpr int SubjectColumnWidth = 350;
  static constexpr int edtKeyWordWidth = 361;
  static constexpr int MinKeyWordChars = 2;
  static constexpr const char* ShortKeyWordMessage = "为了更精确的查找，填写的查找内容不能少于2个字。";
  static constexpr const char* NoSubjectMessage = "最少要选择一个试题科目！";

  /// Lists every subject (by Sortid, then SbjID), all checked; the first tab
  /// in front.
  void FormCreate();
  /// The same with a given subject list.
  void ListSubjects(const TTestSubjectArr& ASubjects);

  /// Enter in the keyword box does what OK does.
  void edtKeyWordKeyDown(int Key);
  /// Collects Option and closes with OK. A trimmed keyword of fewer than two
  /// characters throws ETestFindError; no checked subject shows
  /// "最少要选择一个试题科目！" and aborts (EInfoAbort). Either way the dialog
  /// stays open and Option is left as it was.
  void btnOKClick() override;

  // Controls.
  int PageControl1ActivePage = 0;  // 0 TabSheet1, 1 TabSheet2
  std::string edtKeyWordText;
  TTestSubjectArr Subjects;  // row i of lvSubjectRange
  std::vector<bool> lvSubjectRangeChecked;

  TTest_FindOptionRec Option;  // what OK collected
};
