// ufrmPostInfo2Web: the window "发送信息" and the submission of a report:
// load the publisher's page, fill and send its form, read the answer.
#include "feedback/ufrmPostInfo2Web.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <memory>

#include "feedback/clsWebCharset.h"
#include "feedback/clsWebForm.h"
#include "feedback/clsWebSession.h"
#include "shell/prg.h"
#include "shell/ufrmProgress.h"

// --- The wait ----------------------------------------------------------------

namespace {

// The wait each page gets when nothing has changed it.
constexpr int DefaultPostTimeOut = 30000;

// The wait is read from the environment once, by the static initializer on first use. A value that
// is not a positive integer falls back to DefaultPostTimeOut. Because the value is atomic,
// SetPostInfoTimeOut can change it while another thread reads it.
std::atomic<int>& TimeOutSetting() {
  static std::atomic<int> ms = [] {
    const char* env = std::getenv("LORVANE_POST_TIMEOUT_MS");
    int v = 0;
    if (env && TryStrToInt(env, v) && v > 0) return v;
    return DefaultPostTimeOut;
  }();
  return ms;
}

// PostInfoToWeb finds the installed show function here. When the hook is empty, a visible send
// returns piCancelled.
TPostInfoShowModal& ShowModalHook() {
  static TPostInfoShowModal hook;
  return hook;
}

}  // namespace

int PostInfoTimeOut() { return TimeOutSetting().load(); }

// Zero or a negative value restores the default, so the wait can never become instant.
void SetPostInfoTimeOut(int Ms) { TimeOutSetting() = Ms > 0 ? Ms : DefaultPostTimeOut; }

void SetPostInfoShowModal(TPostInfoShowModal Show) { ShowModalHook() = std::move(Show); }

// --- The window ----------------------------------------------------------------

TfrmPostInfo2Web::TfrmPostInfo2Web() {
  Caption = "发送信息";
  ClientWidth = 529;
  ClientHeight = 345;
  BorderWidth = 5;
  // The wait is read once, here. A later SetPostInfoTimeOut only affects windows created after it.
  Timer1Interval = PostInfoTimeOut();
}

bool TfrmPostInfo2Web::SubmitInfoForm(const std::string& Address, const std::string& Text, const std::string& Version) {
  // All state is reset first, so a form used again reports only its latest submission.
  PageComplete = false;
  TimedOut = false;
  Cancelled = false;
  FailReason.clear();
  const auto fail = [this](const std::string& Why) {
    FailReason = Why;
    return false;
  };
  try {
    auto session = std::make_shared<TWebSession>();
    TWebAnswer page;
    std::string why;
    // Each page gets a full wait that starts when its fetch starts. It does not get whatever was
    // left of an earlier deadline.
    session->StartWait(Timer1Interval);
    if (!FetchUnlessCancelled(session, "GET", Address, "", "", "", page, why, Cancelled)) {
      // When the learner cancelled, TimedOut stays false even if the session's deadline had also
      // passed.
      TimedOut = !Cancelled && session->TimedOut;
      return fail(why);
    }
    PageComplete = true;
    if (page.Status >= 400) return fail("页面回答" + std::to_string(page.Status));
    const std::string charset = PageCharset(page.ContentType, page.Body);
    const std::string html = DecodePage(page.Body, charset);
    // A page served with a status below 400 still fails here if its text lacks PostInfoPageMark.
    if (PageText(html).find(PostInfoPageMark) == std::string::npos) return fail("页面中没有“信息”");

    TWebFormPost post;
    if (!BuildInfoFormPost(html, page.URL, charset, Text, Version, post, why)) return fail(why);

    // The click on "Add": the answer page gets the same wait as the first one,
    // so a site that never answers cannot hold the program.
    PageComplete = false;
    TWebAnswer answer;
    session->StartWait(Timer1Interval);
    // The form page's final URL, after its redirects, is sent as the Referer of the submission.
    if (!FetchUnlessCancelled(session, post.Method, post.URL, post.Body, post.ContentType, page.URL, answer, why,
                              Cancelled)) {
      TimedOut = !Cancelled && session->TimedOut;
      return fail(why);
    }
    PageComplete = true;
    if (answer.Status >= 400) return fail("提交后的页面回答" + std::to_string(answer.Status));
    // The answer page's charset is detected afresh, since it may differ from the form page's.
    const std::string result = DecodePage(answer.Body, PageCharset(answer.ContentType, answer.Body));
    if (PageText(result).find(PostInfoAcceptedMark) == std::string::npos) return fail("回答页面中没有“信息提交成功”");
    return true;
  } catch (const std::exception& e) {
    // Exceptions from decoding or form building become FailReason, so they do not escape the call.
    return fail(e.what());
  }
}

int PostInfoToWeb(const std::string& Address, const std::string& Text, const std::string& Version, bool Visible) {
  TfrmPostInfo2Web form;
  if (Visible) {
    form.mmoInfo = Text;
    const TPostInfoShowModal& show = ShowModalHook();
    if (!show || show(form) != mrOK) return piCancelled;
  }
  bool ok;
  {
    // Nothing but the network and the pages is touched until the answer is in.
    TOutsideWait wait;
    // Only the submission runs inside TOutsideWait's scope. The failure report and the result
    // mapping happen after it ends.
    ok = form.SubmitInfoForm(Address, Text, Version);
  }
  if (!ok) std::fprintf(stderr, "发送信息失败：%s\n", form.FailReason.c_str());
  // Cancelled is checked before ok. A cancelled wait also fails, but it maps to piCancelled rather
  // than piFailed.
  if (form.Cancelled) return piCancelled;
  return ok ? piAccepted : piFailed;
}
