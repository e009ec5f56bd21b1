// ufrmBaseModalForm: the base of the dialogs, a window with the bottom panel
// Panel1 holding btnOK "确定" (the default button) and btnCancel "取消".
#pragma once

#include "shell/ufrmBaseForm.h"

enum TModalResult : int {
  mrNone = 0,
  mrOK = 1,
  mrCancel = 2,
};

class TfrmBaseModalForm : public TfrmBaseForm {
 public:
  const char* ClassName() const override { return "TfrmBaseModalForm"; }
  bool IsModalForm() const override { return true; }

  static constexpr int Panel1Height = 34;
  static constexpr const char* btnOKCaption = "确定";
  static constexpr const char* btnCancelCaption = "取消";

  /// A dialog checks its input here and sets ModalResult = mrOK itself when
  /// the input is good; a check that fails shows its box and aborts
  /// (EInfoAbort), leaving ModalResult at mrNone so the dialog stays open.
  /// The base class accepts at once.
  virtual void btnOKClick() { ModalResult = mrOK; }
  /// Closes the dialog with mrCancel.
  virtual void btnCancelClick() { ModalResult = mrCancel; }

  TModalResult ModalResult = mrNone;
};
