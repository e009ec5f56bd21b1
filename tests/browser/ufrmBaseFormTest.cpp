// The largest size of a window beside the task bar, and the dialog base.
#include <gtest/gtest.h>

#include "shell/prg.h"
#include "shell/ufrmBaseModalForm.h"

TEST(CalcMaxFormSize, TaskBarOnEachSideCutsThatSideOnly) {
  struct Case {
    const char* where;
    bool bar;
    TRect rect;
    int w, h;
  } cases[] = {
      {"none", false, {}, 1280, 800},
      {"bottom", true, {0, 760, 1280, 800}, 1280, 760},
      {"top", true, {0, 0, 1280, 40}, 1280, 760},
      {"left", true, {0, 0, 60, 800}, 1220, 800},
      {"right", true, {1220, 0, 1280, 800}, 1220, 800},
  };
  for (const auto& c : cases) {
    int w = 0, h = 0;
    CalcMaxFormSize(1280, 800, c.bar ? &c.rect : nullptr, w, h);
    EXPECT_EQ(w, c.w) << c.where;
    EXPECT_EQ(h, c.h) << c.where;
  }
}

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
