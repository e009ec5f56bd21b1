// clsReportTestError: sending error reports to the publisher — one report
// (telling the learner the outcome), every unsent report of a list, and the
// report text — and recording each outcome in the store.
#pragma once

#include <string>

#include "shell/dtTest.h"

inline constexpr const char* ReportAgainQuestion = "要将此错误反馈给我们吗？";
inline constexpr const char* ReportSentMessage =
    "信息发送成功，感谢您及时发现试题中的错误，我们收到您的错误反馈后，会及时更新到软件中。";
inline constexpr const char* ReportNotSentMessage =
    "信息发送失败，您反馈的错误已经保存在数据库，请在方便的时候将此错误信息提交给我们。";
inline constexpr const char* ReportAllNothingMessage = "没有反馈任何数据，您原先已经反馈过全部数据了。";
inline constexpr const char* ReportAllSummary = "要反馈的数据有%d条，成功反馈%d条。";
inline constexpr const char* ReportCancelledMessage =
    "信息发送已取消，您反馈的错误已经保存在数据库，请在方便的时候将此错误信息提交给我们。";
inline constexpr const char* ReportAllCancelledSummary = "发送已取消。要反馈的数据有%d条，成功反馈%d条。";
inline constexpr const char* ReportSendingCaption = "正在发送错误反馈...";
inline constexpr const char* ReportAllSendingCaption = "正在发送错误反馈（第%d条，共%d条）...";
/// The page of the publisher's site that takes reports, after ErrInfoUrl.
inline constexpr const char* ReportPagePath = "/TestErrInfo/RegInfo_InSert.asp";

class TReportTestError {
 public:
  /// Sends one report. AskFirst (it was sent before): asks ReportAgainQuestion
  /// (AskYesNo) and No skips the sending. Then as SendOneError.
  bool ReportOneError(int AllTestID, const std::string& Answer, const std::string& RightAnswer, bool AskFirst,
                      bool IsNew, const std::string& OtherError);
  /// ReportOneError once the question, if any, is answered: Send false skips
  /// the sending. A sending shows its progress, may be cancelled there, and
  /// tells the outcome (ShowInfo ReportSentMessage, ReportNotSentMessage or
  /// ReportCancelledMessage). In every case the report is saved
  /// (SaveErrorReport) with IsReport = sent and accepted. Returns that.
  bool SendOneError(int AllTestID, const std::string& Answer, const std::string& RightAnswer, bool Send, bool IsNew,
                    const std::string& OtherError);
  /// Sends every report of List whose IsReport is false, in order, saving
  /// each outcome by AllTestID and in List; no question, no per-report box.
  /// The progress shows which report is being sent; a cancel there ends the
  /// sending (the report in flight counts as not sent, the rest are left).
  /// Returns the summary to show (ReportAllNothingMessage when none was due,
  /// ReportAllCancelledSummary after a cancel).
  std::string ReportAllErrors(TReportErrorArr& List);
  /// Builds the text and sends it hidden to ErrInfoUrl + ReportPagePath with
  /// the version AppEName + AppVersion. True when the site accepted it.
  bool PostErrorReport(int AllTestID, const std::string& Answer, const std::string& OtherError,
                       const std::string& RightAnswer);
  /// The eight lines of a report, joined by CR LF (none after the last);
  /// the texts go in as they are.
  static std::string BuildErrorReportText(int AllTestID, const std::string& Answer, const std::string& DbVersion,
                                          const std::string& AppVersion, const std::string& AppEName,
                                          const std::string& OtherError, const std::string& RightAnswer);
};
