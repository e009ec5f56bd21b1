// ufrmTest_Result: the result window and its showing.
#include "answer/ufrmTest_Result.h"

#include "answer/ufrmTest.h"

TfrmTest_Result::TfrmTest_Result() {
  Caption = WindowCaption;
  ClientWidth = WindowWidth;
  ClientHeight = WindowHeight - Panel1Height;
}

std::shared_ptr<TfrmTest_Result> ShowTestResult(const std::string& PageText, bool RetakeWrong) {
  auto form = std::make_shared<TfrmTest_Result>();
  form->btnRetakeWrongEnabled = RetakeWrong;
  // The view makes the frame when the window opens; the page follows.
  const TTestWindowPresenter& presenter = TestWindowPresenter();
  if (presenter.Show) form->WebBrowser1.Window = presenter.Show(form, TestResultViewScript);
  LoadHTMLIntoBrowser(PageText, form->WebBrowser1);
  return form;
}
