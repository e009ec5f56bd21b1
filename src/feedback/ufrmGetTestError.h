// ufrmGetTestError: the error entry dialog "错误反馈" and the entry the test
// page's "错误反馈" link runs (ReportErrorFromTest).
//
// In the browser: ReportErrorFromTest is the operation getTestError.report
// {AllTestID, Answer} (or OpenErrorEntryFromTest of browser/apiGetTestError.h
// from inside another operation); it opens the dialog, whose OK stores the
// report and shows "数据保存成功。". From a view:
//   import { reportErrorFromTest } from './frmGetTestError.js';
//   await reportErrorFromTest(allTestId, answer);
#pragma once

#include <memory>
#include <string>

#include "shell/ufrmBaseModalForm.h"

inline constexpr const char* ErrorReportSavedMessage = "数据保存成功。";
inline constexpr const char* ErrorReportEmptyMessage = "请填写\"正确答案\"或\"其它错误\"";
inline constexpr const char* ErrorEntryNotice =
    "感谢您及时发现试题中的错误，我们收到您的错误反馈后，会及时更新到软件中";

/// A memo's text: every line (split at CR LF, LF or CR) followed by CR LF; ""
/// for an empty memo. A last line break ends the last line, it adds none.
std::string MemoText(const std::string& Value);

class TfrmGetTestError : public TfrmBaseModalForm {
 public:
  TfrmGetTestError();
  const char* ClassName() const override { return "TfrmGetTestError"; }

  /// Closes with OK unless both mmoRightAnswer and mmoOtherError are empty:
  /// then aborts with ErrorReportEmptyMessage (EInfoAbort) and stays open.
  /// Only empty text is refused; blanks pass.
  void btnOKClick() override;

  // Controls (memo texts as MemoText gives them).
  std::string mmoAnswer;  // read-only
  std::string mmoRightAnswer;
  std::string mmoOtherError;

  // The report the dialog was opened for (ReportErrorFromTest).
  int AllTestID = 0;
  bool IsNew = true;
  bool IsReport = false;
};

/// ReportErrorFromTest up to the dialog: the entry dialog for the question,
/// holding the answer and, when the question already has a report, that
/// report's right answer and other error (it is then not new and keeps its
/// sent state); otherwise both start empty and the report is new.
std::shared_ptr<TfrmGetTestError> CreateErrorEntry(int AllTestID, const std::string& Answer);
/// ReportErrorFromTest after OK: stores the dialog's report (SaveErrorReport).
/// The caller shows ErrorReportSavedMessage.
void SaveErrorEntry(const TfrmGetTestError& Form);
