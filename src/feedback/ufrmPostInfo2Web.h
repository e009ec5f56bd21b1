// ufrmPostInfo2Web: sending a text to the publisher's report page as a
// browser would — load the page, find its elements "Info", "Version" and
// "Add", fill the form and submit it in the page's charset, then read the
// answer page — and the window "发送信息" that can show the text first.
//
// There is no hidden browser here: clsWebSession fetches the pages,
// clsWebForm reads them and fills the form, clsWebCharset and clsWebAddress
// do what a browser does with charsets and links. The page's own script does
// not run; "Add" submits the form that holds it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/ufrmBaseModalForm.h"  // TModalResult

/// What PostInfoToWeb returns.
enum TPostInfoResult : int {
  piAccepted = 0,   // the answer page says "信息提交成功"
  piFailed = -1,    // no page, a time-out, a page without the expected text or elements
  piCancelled = 1,  // the learner chose "取消": in the visible window, or in the progress window while waiting
};

/// The time the submission waits for each page, in milliseconds: 30000
/// unless $LORVANE_POST_TIMEOUT_MS names another positive number (read once)
/// or SetPostInfoTimeOut changed it.
int PostInfoTimeOut();
/// Changes the wait (Ms <= 0: back to the default).
void SetPostInfoTimeOut(int Ms);

inline constexpr const char* PostInfoPageMark = "信息";
inline constexpr const char* PostInfoAcceptedMark = "信息提交成功";

// ---------------------------------------------------------------------------
// The window and the submission
// ---------------------------------------------------------------------------

/// The window "发送信息": the text to be sent in mmoInfo, "发送" and "取消".
/// It holds the submission state: one submission at a time. Not one of the
/// program's dialogs: its buttons are its own.
class TfrmPostInfo2Web : public TfrmBaseForm {
 public:
  TfrmPostInfo2Web();
  const char* ClassName() const override { return "TfrmPostInfo2Web"; }

  static constexpr const char* BitBtn2Caption = "发送";
  static constexpr const char* BitBtn1Caption = "取消";
  static constexpr int Panel1Height = 54;

  void BitBtn2Click() { ModalResult = mrOK; }
  void BitBtn1Click() { ModalResult = mrCancel; }
  TModalResult ModalResult = mrNone;

  /// Loads Address, fills and submits its form, reads the answer. True
  /// exactly when the answer page contains "信息提交成功". Each page must
  /// come within PostInfoTimeOut(); a late page fails the submission (the
  /// time-out flag is then set). A wait ends at once, failing with Cancelled
  /// set, when the running TCancellableProgress is cancelled. Never throws
  /// for network or page faults.
  bool SubmitInfoForm(const std::string& Address, const std::string& Text, const std::string& Version);

  /// The page-complete and time-out flags of the last submission.
  bool PageComplete = false;
  bool TimedOut = false;
  bool Cancelled = false;
  /// Why the last submission failed ("" after a success), for a developer.
  std::string FailReason;

  std::string mmoInfo;
  int Timer1Interval = 30000;  // set from PostInfoTimeOut() when created
};

/// Shows the visible window modally; returns its ModalResult. The web layer
/// installs one; without it the visible mode counts as cancelled.
using TPostInfoShowModal = std::function<TModalResult(TfrmPostInfo2Web&)>;
void SetPostInfoShowModal(TPostInfoShowModal Show);

/// Sends Text (and Version) to the report page Address. Visible: the window
/// shows the text first and "取消" returns piCancelled. Hidden: sends at once.
/// While it waits for the site, other operations may run (TOutsideWait);
/// a cancelled wait returns piCancelled.
int PostInfoToWeb(const std::string& Address, const std::string& Text, const std::string& Version, bool Visible);
