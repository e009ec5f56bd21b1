// Tests of reporting an error from a test page: the entry dialog's content
// and check, and what a first and a second report store.
#include <gtest/gtest.h>

#include "feedback/clsReportError.h"
#include "feedback/ufrmGetTestError.h"
#include "shell/prg.h"
#include "support/TempBank.h"
#include "support/TestHelpers.h"

namespace {

// Runs the OK handler and returns the message it aborted with; an empty result means OK went
// through without a refusal.
std::string OkMessage(TfrmGetTestError& Form) {
  return AbortMessage([&] { Form.btnOKClick(); });
}

}  // namespace

// Every bare LF or CR becomes CR LF, and a final CR LF is added unless the text already ends with
// one; "a\r\rb" gives "a\r\n\r\nb\r\n", and empty stays empty.
TEST(ErrorEntry, MemoTexts) {
  struct Case {
    std::string Value, Text;
  };
  const Case cases[] = {
      {"", ""},
      {"C", "C\r\n"},
      {"第一行\n第二行", "第一行\r\n第二行\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\r\rb", "a\r\n\r\nb\r\n"},
      {"\n", "\r\n"},
      {"   ", "   \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(MemoText(c.Value), c.Text) << c.Value;
}

// OK is refused while both the right answer and the other error are empty, and ModalResult stays
// mrNone; a memo of blanks counts as filled, and either memo alone is enough.
TEST(ErrorEntry, OkNeedsARightAnswerOrAnotherError) {
  TfrmGetTestError form;
  EXPECT_EQ(OkMessage(form), "请填写\"正确答案\"或\"其它错误\"");
  EXPECT_EQ(form.ModalResult, mrNone);

  form.mmoRightAnswer = MemoText("  ");  // blanks are an answer
  EXPECT_EQ(OkMessage(form), "");
  EXPECT_EQ(form.ModalResult, mrOK);

  TfrmGetTestError other;
  other.mmoOtherError = MemoText("选项重复");
  EXPECT_EQ(OkMessage(other), "");
  EXPECT_EQ(other.Caption, "错误反馈");
}

// The first dialog is new and shows only the given answer; once that row is marked sent, a second
// dialog for the same question loads the stored texts and sent flag, and saving it updates that
// one row, whose texts come back without their final CR LF.
TEST(ErrorEntry, SecondReportShowsTheFirstAndUpdatesIt) {
  TTempBank bank;
  auto first = CreateErrorEntry(42, "B");
  EXPECT_TRUE(first->IsNew);
  EXPECT_EQ(first->mmoAnswer, "B\r\n");
  EXPECT_EQ(first->mmoRightAnswer, "");
  EXPECT_EQ(first->mmoOtherError, "");
  first->mmoRightAnswer = MemoText("C");
  first->mmoOtherError = MemoText("解析与答案不符\n请核对");
  first->btnOKClick();
  SaveErrorEntry(*first);

  // The report was sent meanwhile; a new report from the page keeps that.
  bank.Exec("UPDATE [ReportError] SET [IsReport]='TRUE'");
  auto second = CreateErrorEntry(42, "B");
  EXPECT_FALSE(second->IsNew);
  EXPECT_TRUE(second->IsReport);
  EXPECT_EQ(second->mmoRightAnswer, "C\r\n");
  EXPECT_EQ(second->mmoOtherError, "解析与答案不符\r\n请核对\r\n");
  second->mmoRightAnswer = MemoText("D");
  SaveErrorEntry(*second);

  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReportError]"), "1");
  TReportErrorRec rec;
  TReportError().GetReportByAllTestID(42, rec);
  EXPECT_EQ(rec.ReportErrorID, 1);
  EXPECT_EQ(rec.RightAnswer, "D");
  EXPECT_EQ(rec.OtherError, "解析与答案不符\r\n请核对");
  EXPECT_TRUE(rec.IsReport);
}

// Both dialogs are opened before either saves; the second save still leaves a single row, holding
// the text saved last.
TEST(ErrorEntry, TwoDialogsOpenedForOneQuestionKeepOneReport) {
  TTempBank bank;
  auto a = CreateErrorEntry(42, "B");
  auto b = CreateErrorEntry(42, "B");
  a->mmoRightAnswer = MemoText("C");
  SaveErrorEntry(*a);
  b->mmoRightAnswer = MemoText("D");
  SaveErrorEntry(*b);
  EXPECT_EQ(bank.Value("SELECT COUNT(*) FROM [ReportError]"), "1");
  TReportErrorRec rec;
  TReportError().GetReportByAllTestID(42, rec);
  EXPECT_EQ(rec.RightAnswer, "D");
}
