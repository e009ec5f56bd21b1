// clsReportTestError: sending reports and recording the outcome.
#include "feedback/clsReportTestError.h"

#include <cassert>

#include "feedback/clsReportError.h"
#include "feedback/ufrmPostInfo2Web.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"

bool TReportTestError::ReportOneError(int AllTestID, const std::string& Answer, const std::string& RightAnswer,
                                      bool AskFirst, bool IsNew, const std::string& OtherError) {
  const bool send = !AskFirst || AskYesNo(ReportAgainQuestion);
  return SendOneError(AllTestID, Answer, RightAnswer, send, IsNew, OtherError);
}

bool TReportTestError::SendOneError(int AllTestID, const std::string& Answer, const std::string& RightAnswer,
                                    bool Send, bool IsNew, const std::string& OtherError) {
  bool ok = false;
  if (Send) {
    ok = PostErrorReport(AllTestID, Answer, OtherError, RightAnswer);
    ShowInfo(ok ? ReportSentMessage : ReportNotSentMessage);
  }
  SaveErrorReport(AllTestID, Answer, RightAnswer, IsNew, ok, OtherError);
  return ok;
}

std::string TReportTestError::ReportAllErrors(TReportErrorArr& List) {
  int tried = 0, sent = 0;
  for (TReportErrorRec& rec : List) {
    if (rec.IsReport) continue;
    const bool ok = PostErrorReport(rec.AllTestID, rec.Answer, rec.OtherError, rec.RightAnswer);
    SaveErrorReport(rec.AllTestID, rec.Answer, rec.RightAnswer, false, ok, rec.OtherError);
    rec.IsReport = ok;
    ++tried;
    if (ok) ++sent;
  }
  if (tried == 0) return ReportAllNothingMessage;
  return Format(ReportAllSummary, tried, sent);
}

bool TReportTestError::PostErrorReport(int AllTestID, const std::string& Answer, const std::string& OtherError,
                                       const std::string& RightAnswer) {
  assert(Globe && "clsReportTestError: the application information must be read first");
  const TAppInfoRec& info = Globe->AppInfo;
  const std::string text = BuildErrorReportText(AllTestID, Answer, info.DbVersion, info.AppVersion, info.AppEName,
                                                OtherError, RightAnswer);
  return PostInfoToWeb(info.ErrInfoUrl + ReportPagePath, text, info.AppEName + info.AppVersion, false) ==
         piAccepted;
}

std::string TReportTestError::BuildErrorReportText(int AllTestID, const std::string& Answer,
                                                   const std::string& DbVersion, const std::string& AppVersion,
                                                   const std::string& AppEName, const std::string& OtherError,
                                                   const std::string& RightAnswer) {
  return "[错误反馈]\r\n" + Format("AllTestID=%d", AllTestID) + "\r\n" + Format("AppEName=%s", AppEName) +
         "\r\n" + Format("AppVersion=%s", AppVersion) + "\r\n" + Format("DbVersion=%s", DbVersion) + "\r\n" +
         Format("Answer=%s", Answer) + "\r\n" + Format("RightAnswer=%s", RightAnswer) + "\r\n" +
         Format("OtherError=%s", OtherError);
}
