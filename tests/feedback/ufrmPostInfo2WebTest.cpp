// Tests of the web submission: whole submissions against a publisher page
// served on loopback, the time-out and the cancelled wait.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "feedback/ufrmPostInfo2Web.h"
#include "support/PublisherPage.h"
#include "shell/prg.h"

namespace {

// A publisher site on a free loopback port, serving Page at the report
// address and answering a submission with Answer(body or query).
class TFakePublisher {
 public:
  // Page and PageType are read by the server thread at each page request, so a test sets them
  // right after construction and before it submits.
  std::string Page = GbkReportPage();
  std::string PageType = "text/html";
  // Builds the body sent back to each submission, served as GBK HTML; the default carries the
  // success text.
  std::function<std::string(const httplib::Request&)> Answer = [](const httplib::Request&) {
    return Utf8ToGbk("<html><body>信息提交成功，谢谢！</body></html>");
  };
  bool HoldFirstPage = false;  // the first page never comes until Release()

  TFakePublisher() {
    // Counts the request, then waits under m_ until HoldFirstPage is off or Release() has run; the
    // session cookie set here is expected back on the submission.
    svr_.Get("/errinfo/TestErrInfo/RegInfo_InSert.asp", [this](const httplib::Request&, httplib::Response& res) {
      {
        std::unique_lock<std::mutex> lock(m_);
        ++pageRequests_;
        cv_.wait(lock, [this] { return !HoldFirstPage || released_; });
      }
      res.set_header("Set-Cookie", "ASPSESSIONID=abc; path=/");
      res.set_content(Page, PageType.c_str());
    });
    // Records each submission under m_ and answers with Answer; it serves POST and GET alike, so a
    // form of either method reaches it.
    const auto take = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(m_);
        Submissions.push_back(req);
      }
      res.set_content(Answer(req), "text/html; charset=gbk");
    };
    svr_.Post("/errinfo/TestErrInfo/RegInfo_Save.asp", take);
    svr_.Get("/errinfo/TestErrInfo/RegInfo_Save.asp", take);
    // Binding first fixes the port, so BaseURL is known before listening starts; the constructor
    // then spins until the server runs, so no test sends before the listener is up.
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::yield();
  }
  // Release comes before stop, so a handler held on the page wait returns and the listening thread
  // can be joined.
  ~TFakePublisher() {
    Release();
    svr_.stop();
    thread_.join();
  }
  // Wakes every held page handler; after this, later page requests are not held either.
  void Release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/errinfo"; }
  std::string PageURL() const { return BaseURL() + "/TestErrInfo/RegInfo_InSert.asp"; }
  // Read under m_ because the count is raised on server threads.
  int PageRequests() {
    std::lock_guard<std::mutex> lock(m_);
    return pageRequests_;
  }

  std::vector<httplib::Request> Submissions;

 private:
  httplib::Server svr_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  int pageRequests_ = 0;
};

// A form field of a urlencoded body, decoded from GBK.
std::string Field(const std::string& Body, const std::string& Name) {
  for (const std::string& pair : SplitByChar(Body, '&')) {
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) != Name) continue;
    std::string v = pair.substr(eq + 1);
    for (char& c : v)
      if (c == '+') c = ' ';
    return GbkToUtf8(httplib::detail::decode_url(v, false));
  }
  return "<none>";
}

}  // namespace

// The page is fetched, the form filled and sent in GBK, and the page's cookie and its address as
// Referer go with the submission; PostInfoToWeb without the dialog then reports piAccepted for the
// same site.
TEST(PostInfo2Web, SubmitsToThePublisherInItsCharset) {
  TFakePublisher site;
  TfrmPostInfo2Web form;
  ASSERT_TRUE(form.SubmitInfoForm(site.PageURL(), "[错误反馈]\r\nRightAnswer=乙", "LorvaneE2E2027版"))
      << form.FailReason;
  EXPECT_TRUE(form.PageComplete);
  EXPECT_FALSE(form.TimedOut);
  ASSERT_EQ(site.Submissions.size(), 1u);
  const httplib::Request& req = site.Submissions[0];
  EXPECT_EQ(Field(req.body, "Info"), "[错误反馈]\r\nRightAnswer=乙");
  EXPECT_EQ(Field(req.body, "Version"), "LorvaneE2E2027版");
  EXPECT_EQ(req.get_header_value("Cookie"), "ASPSESSIONID=abc");
  EXPECT_EQ(req.get_header_value("Referer"), site.PageURL());
  EXPECT_EQ(PostInfoToWeb(site.PageURL(), "x", "v", false), piAccepted);
}

// Each case fails without a time-out: a reply lacking the success text, a page lacking the text
// 信息, and a page with 信息 but no form fields.
TEST(PostInfo2Web, FailsWithoutTheExpectedPages) {
  struct Case {
    const char* Why;
    std::string Page;
    std::string Answer;
  };
  const Case cases[] = {
      {"answer without the success text", GbkReportPage(), Utf8ToGbk("<p>信息提交失败</p>")},
      {"page without 信息", Utf8ToGbk("<form><input name=Info><input name=Version><input type=submit name=Add></form>"),
       Utf8ToGbk("<p>信息提交成功</p>")},
      {"page without its elements", Utf8ToGbk("<p>信息</p>"), Utf8ToGbk("<p>信息提交成功</p>")},
  };
  for (const Case& c : cases) {
    TFakePublisher site;
    site.Page = c.Page;
    const std::string answer = c.Answer;
    site.Answer = [answer](const httplib::Request&) { return answer; };
    TfrmPostInfo2Web form;
    EXPECT_FALSE(form.SubmitInfoForm(site.PageURL(), "t", "v")) << c.Why;
    EXPECT_FALSE(form.TimedOut) << c.Why;
  }

  // Nothing listens there any more.
  std::string closed;
  {
    // The site is destroyed at the end of this block, leaving its port closed, so the submission
    // fails and no page completes; an unparsable address gives piFailed.
    TFakePublisher gone;
    closed = gone.PageURL();
  }
  TfrmPostInfo2Web form;
  EXPECT_FALSE(form.SubmitInfoForm(closed, "t", "v"));
  EXPECT_FALSE(form.PageComplete);
  EXPECT_EQ(PostInfoToWeb("not an address", "t", "v", false), piFailed);
}

// With the time-out at 200 the held page never arrives, so the form reports TimedOut with no page
// and no submission; Release lets the held handler finish before the site is destroyed, and a
// time-out of 0 restores 30000.
TEST(PostInfo2Web, APageThatNeverComesIsATimeOut) {
  SetPostInfoTimeOut(200);
  TFakePublisher site;
  site.HoldFirstPage = true;
  TfrmPostInfo2Web form;
  EXPECT_EQ(form.Timer1Interval, 200);
  EXPECT_FALSE(form.SubmitInfoForm(site.PageURL(), "t", "v"));
  EXPECT_TRUE(form.TimedOut);
  EXPECT_FALSE(form.PageComplete);
  EXPECT_TRUE(site.Submissions.empty());
  site.Release();
  SetPostInfoTimeOut(0);
  EXPECT_EQ(PostInfoTimeOut(), 30000);
}

// The show-modal hook stands in for the dialog and sees the text to send in mmoInfo; BitBtn1Click
// cancels before any page request, BitBtn2Click lets the submission run to piAccepted, and the
// hook is cleared at the end.
TEST(PostInfo2Web, VisibleModeCanBeCancelled) {
  TFakePublisher site;
  std::string shown;
  SetPostInfoShowModal([&shown](TfrmPostInfo2Web& Form) {
    shown = Form.mmoInfo;
    Form.BitBtn1Click();
    return Form.ModalResult;
  });
  EXPECT_EQ(PostInfoToWeb(site.PageURL(), "要发送的文字", "v", true), piCancelled);
  EXPECT_EQ(shown, "要发送的文字");
  EXPECT_EQ(site.PageRequests(), 0);
  SetPostInfoShowModal([](TfrmPostInfo2Web& Form) {
    Form.BitBtn2Click();
    return Form.ModalResult;
  });
  EXPECT_EQ(PostInfoToWeb(site.PageURL(), "t", "v", true), piAccepted);
  SetPostInfoShowModal(nullptr);
}
