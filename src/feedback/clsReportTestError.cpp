// clsReportTestError: sending reports and recording the outcome.
#include "feedback/clsReportTestError.h"

#include <cassert>

#include "feedback/clsReportError.h"
#include "feedback/ufrmPostInfo2Web.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "shell/ufrmProgress.h"

// Sends error reports to the site and records each outcome through SaveErrorReport. ReportOneError
// may ask first and then passes control to SendOneError. ReportAllErrors walks a list under a
// single cancellable progress. Both paths reach PostErrorReport, which reads Globe->AppInfo,
// builds the text with BuildErrorReportText and counts only piAccepted as sent. A cancel only
// shapes the message shown; a report is saved whatever the outcome.
bool TReportTestError::ReportOneError(int AllTestID, const std::string& Answer, const std::string& RightAnswer,
                                      bool AskFirst, bool IsNew, const std::string& OtherError) {
  // A No still reaches SendOneError with Send false, so the report is saved as unsent.
  const bool send = !AskFirst || AskYesNo(ReportAgainQuestion);
  return SendOneError(AllTestID, Answer, RightAnswer, send, IsNew, OtherError);
}

bool TReportTestError::SendOneError(int AllTestID, const std::string& Answer, const std::string& RightAnswer, bool Send,
                                    bool IsNew, const std::string& OtherError) {
  bool ok = false;
  if (Send) {
    bool cancelled = false;
    {
      TCancellableProgress cancellable;
      ShowProgress(0, 1, ReportSendingCaption);
      ok = PostErrorReport(AllTestID, Answer, OtherError, RightAnswer);
      // A cancel counts only when the post failed: a report accepted just as the learner cancelled
      // stays sent.
      cancelled = !ok && ProgressCancelled();
      ShowProgress(1, 1, ReportSendingCaption);
    }
    ShowInfo(ok ? ReportSentMessage : cancelled ? ReportCancelledMessage : ReportNotSentMessage);
  }
  // ok stays false when Send is false, so a skipped report is stored with IsReport false.
  SaveErrorReport(AllTestID, Answer, RightAnswer, IsNew, ok, OtherError);
  return ok;
}

std::string TReportTestError::ReportAllErrors(TReportErrorArr& List) {
  int due = 0, tried = 0, sent = 0;
  // Only unsent rows count; for 5 rows with 2 already sent, due is 3 and the caption runs from 1
  // of 3 to 3 of 3.
  for (const TReportErrorRec& rec : List) due += rec.IsReport ? 0 : 1;
  bool cancelled = false;
  {
    TCancellableProgress cancellable;
    for (size_t i = 0; i < List.size() && !cancelled; ++i) {
      if (List[i].IsReport) continue;
      // Checked before each send, so a cancel between reports stops the loop before the next post
      // starts.
      if (ProgressCancelled()) {
        cancelled = true;
        break;
      }
      ShowProgress(tried, due, Format(ReportAllSendingCaption, tried + 1, due));
      // The list may be read by other operations while the site is awaited:
      // only copies go out, and the row is written once the answer is in.
      const TReportErrorRec rec = List[i];
      const bool ok = PostErrorReport(rec.AllTestID, rec.Answer, rec.OtherError, rec.RightAnswer);
      // A failed post under a cancel still saves its row, then the loop condition ends the
      // sending.
      cancelled = !ok && ProgressCancelled();
      SaveErrorReport(rec.AllTestID, rec.Answer, rec.RightAnswer, false, ok, rec.OtherError);
      List[i].IsReport = ok;
      ++tried;
      if (ok) ++sent;
    }
    // Fills the bar to the end, even after a cancel.
    ShowProgress(due, due, "");
  }
  // Without a cancel, tried equals due, so zero means every row was already sent or the list was
  // empty.
  if (cancelled) return Format(ReportAllCancelledSummary, due, sent);
  if (tried == 0) return ReportAllNothingMessage;
  return Format(ReportAllSummary, tried, sent);
}

bool TReportTestError::PostErrorReport(int AllTestID, const std::string& Answer, const std::string& OtherError,
                                       const std::string& RightAnswer) {
  // The assert only acts in builds without NDEBUG.
  assert(Globe && "clsReportTestError: the application information must be read first");
  const TAppInfoRec& info = Globe->AppInfo;
  const std::string text =
      BuildErrorReportText(AllTestID, Answer, info.DbVersion, info.AppVersion, info.AppEName, OtherError, RightAnswer);
  return PostInfoToWeb(info.ErrInfoUrl + ReportPagePath, text, info.AppEName + info.AppVersion, false) == piAccepted;
}

std::string TReportTestError::BuildErrorReportText(int AllTestID, const std::string& Answer,
                                                   const std::string& DbVersion, const std::string& AppVersion,
                                                   const std::string& AppEName, const std::string& OtherError,
                                                   const std::string& RightAnswer) {
  // For AllTestID 42 the second line is AllTestID=42; the lines follow a fixed order that differs
  // from the parameter order.
  return "[错误反馈]\r\n" + Format("AllTestID=%d", AllTestID) + "\r\n" + Format("AppEName=%s", AppEName) + "\r\n" +
         Format("AppVersion=%s", AppVersion) + "\r\n" + Format("DbVersion=%s", DbVersion) + "\r\n" +
         Format("Answer=%s", Answer) + "\r\n" + Format("RightAnswer=%s", RightAnswer) + "\r\n" +
         Format("OtherError=%s", OtherError);
}
