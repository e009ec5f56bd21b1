// ufrmGetTestError: the error entry dialog and the report of a question from
// a test page.
#include "feedback/ufrmGetTestError.h"

#include "feedback/clsReportError.h"
#include "shell/prg.h"

std::string MemoText(const std::string& Value) {
  std::string text;
  std::string line;
  bool open = false;  // a line has started and not yet ended
  for (size_t i = 0; i < Value.size(); ++i) {
    const char c = Value[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ++i;
      text += line + "\r\n";
      line.clear();
      open = false;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) text += line + "\r\n";
  return text;
}

TfrmGetTestError::TfrmGetTestError() {
  Caption = "错误反馈";
  ClientWidth = 597;
  ClientHeight = 261;
}

void TfrmGetTestError::btnOKClick() {
  if (mmoRightAnswer.empty() && mmoOtherError.empty()) ShowInfoAndAbort(ErrorReportEmptyMessage);
  ModalResult = mrOK;
}

std::shared_ptr<TfrmGetTestError> CreateErrorEntry(int AllTestID, const std::string& Answer) {
  TReportErrorRec rec;
  TReportError().GetReportByAllTestID(AllTestID, rec);
  auto form = std::make_shared<TfrmGetTestError>();
  form->AllTestID = AllTestID;
  form->mmoAnswer = MemoText(Answer);
  if (rec.ReportErrorID == -1) {
    form->IsNew = true;
    form->IsReport = false;
  } else {
    form->IsNew = false;
    form->IsReport = rec.IsReport;
    form->mmoRightAnswer = MemoText(rec.RightAnswer);
    form->mmoOtherError = MemoText(rec.OtherError);
  }
  return form;
}

void SaveErrorEntry(const TfrmGetTestError& Form) {
  // Two dialogs for the same question can be open at once (a double click on
  // the link); the second OK must update the report the first one stored, not
  // add another for the question.
  bool isNew = Form.IsNew;
  if (isNew) {
    TReportErrorRec rec;
    TReportError().GetReportByAllTestID(Form.AllTestID, rec);
    isNew = rec.ReportErrorID == -1;
  }
  SaveErrorReport(Form.AllTestID, Form.mmoAnswer, Form.mmoRightAnswer, isNew, Form.IsReport, Form.mmoOtherError);
}
