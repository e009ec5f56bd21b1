// ufrmTest_Result: the result window "测试结果" of a marked test — the result
// page in WebBrowser1 above a bar whose only button, "关闭", closes it.
#pragma once

#include <memory>
#include <string>

#include "shell/UContainer.h"
#include "shell/ufrmBaseModalForm.h"

class TfrmTest_Result : public TfrmBaseModalForm {
 public:
  TfrmTest_Result();
  const char* ClassName() const override { return "TfrmTest_Result"; }

  static constexpr const char* WindowCaption = "测试结果";
  static constexpr const char* btnCancelCaption = "关闭";
  static constexpr const char* btnRetakeWrongCaption = "错题重做";
  static constexpr int WindowWidth = 600;
  static constexpr int WindowHeight = 372;  // with the button bar

  bool btnOKVisible = false;       // only "关闭" is offered
  bool btnCancelIsDefault = true;  // Enter closes it too
  /// "错题重做": offered when the marked test has questions answered wrong;
  /// the view closes the window with it, and the test window, once its save
  /// question is answered, re-takes them (TfrmTest::RetakeWrongOfMarking).
  bool btnRetakeWrongEnabled = false;

  TWebBrowser WebBrowser1{"WebBrowser1"};  // no browser host: a plain page
};

/// A result window showing PageText, shown modally (through the test
/// window's presenter), offering "错题重做" when RetakeWrong. Returns the window.
std::shared_ptr<TfrmTest_Result> ShowTestResult(const std::string& PageText, bool RetakeWrong = false);
