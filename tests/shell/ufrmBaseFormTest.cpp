// The dialog base: a failed check keeps the dialog open.
#include <gtest/gtest.h>

#include "shell/prg.h"
#include "shell/ufrmBaseModalForm.h"

namespace {
// A dialog that accepts only a non-empty name, the way dialogs check input.
class TNameDialog : public TfrmBaseModalForm {
 public:
  std::string Name;
  void btnOKClick() override {
    if (Name.empty()) ShowInfoAndAbort("请输入名称。");
    ModalResult = mrOK;
  }
};
}  // namespace

TEST(TfrmBaseModalForm, FailedCheckKeepsTheDialogOpen) {
  TNameDialog d;
  EXPECT_THROW(d.btnOKClick(), EInfoAbort);
  EXPECT_EQ(d.ModalResult, mrNone);
  d.Name = "x";
  d.btnOKClick();
  EXPECT_EQ(d.ModalResult, mrOK);
  d.btnCancelClick();
  EXPECT_EQ(d.ModalResult, mrCancel);
  EXPECT_TRUE(d.IsModalForm());
}
