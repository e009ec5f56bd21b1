// Tests of the web submission: addresses, charsets, the form a filled page
// sends, and whole submissions against a publisher page served on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "feedback/ufrmPostInfo2Web.h"
#include "shell/prg.h"

namespace {

// A publisher's report page in GBK, as such sites serve it.
std::string GbkReportPage(const std::string& Action = "RegInfo_Save.asp", const std::string& Method = "post") {
  return Utf8ToGbk(
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>错误信息登记</title></head><body><p>请填写错误信息</p>"
      "<form name=\"form1\" method=\"" + Method + "\" action=\"" + Action + "\">"
      "<input type=\"hidden\" name=\"Kind\" value=\"题库\">"
      "<textarea name=\"Info\" rows=\"5\"></textarea>"
      "<input type=\"text\" name=\"Version\" value=\"\">"
      "<input type=\"checkbox\" name=\"Mail\" value=\"1\">"
      "<input type=\"reset\" name=\"Clear\" value=\"重填\">"
      "<input type=\"submit\" name=\"Add\" value=\"提交\">"
      "</form></body></html>");
}

// A publisher site on a free loopback port, serving Page at the report
// address and answering a submission with Answer(body or query).
class TFakePublisher {
 public:
  std::string Page = GbkReportPage();
  std::string PageType = "text/html";
  std::function<std::string(const httplib::Request&)> Answer = [](const httplib::Request&) {
    return Utf8ToGbk("<html><body>信息提交成功，谢谢！</body></html>");
  };
  bool HoldFirstPage = false;  // the first page never comes until Release()

  TFakePublisher() {
    svr_.Get("/errinfo/TestErrInfo/RegInfo_InSert.asp", [this](const httplib::Request&, httplib::Response& res) {
      {
        std::unique_lock<std::mutex> lock(m_);
        ++pageRequests_;
        cv_.wait(lock, [this] { return !HoldFirstPage || released_; });
      }
      res.set_header("Set-Cookie", "ASPSESSIONID=abc; path=/");
      res.set_content(Page, PageType.c_str());
    });
    const auto take = [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(m_);
        Submissions.push_back(req);
      }
      res.set_content(Answer(req), "text/html; charset=gbk");
    };
    svr_.Post("/errinfo/TestErrInfo/RegInfo_Save.asp", take);
    svr_.Get("/errinfo/TestErrInfo/RegInfo_Save.asp", take);
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::yield();
  }
  ~TFakePublisher() {
    Release();
    svr_.stop();
    thread_.join();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }
  std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/errinfo"; }
  std::string PageURL() const { return BaseURL() + "/TestErrInfo/RegInfo_InSert.asp"; }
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

TEST(PostInfo2Web, ResolvesAddressesAsABrowser) {
  const std::string base = "http://site.example:8080/a/b/page.asp?x=1#top";
  struct Case {
    const char* Ref;
    const char* Want;
  };
  const Case cases[] = {
      {"save.asp", "http://site.example:8080/a/b/save.asp"},
      {"../save.asp?y=2", "http://site.example:8080/a/save.asp?y=2"},
      {"/root.asp", "http://site.example:8080/root.asp"},
      {"?z=3", "http://site.example:8080/a/b/page.asp?z=3"},
      {"", "http://site.example:8080/a/b/page.asp?x=1"},
      {"//other.example/p", "http://other.example/p"},
      {"HTTPS://Other.example/q#frag", "https://Other.example/q"},
      {"sub\\save.asp", "http://site.example:8080/a/b/sub/save.asp"},
      {"./../../../up.asp", "http://site.example:8080/up.asp"},
      {"javascript:submit()", ""},
      {"file:///etc/passwd", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveWebURL(base, c.Ref), c.Want) << c.Ref;

  const TWebURL u = ParseWebURL("http://user:pw@[::1]:81/x");
  ASSERT_TRUE(u.Ok);
  EXPECT_EQ(u.Origin(), "http://[::1]:81");
  EXPECT_FALSE(ParseWebURL("http://host:99999/").Ok);
  EXPECT_FALSE(ParseWebURL("ftp://host/").Ok);
  EXPECT_EQ(ParseWebURL("http://host").Target, "/");
}

TEST(PostInfo2Web, FindsThePageCharset) {
  struct Case {
    std::string ContentType, Body, Want;
  };
  const Case cases[] = {
      {"text/html; charset=GB2312", "", "GBK"},
      {"text/html;charset=\"utf-8\"", "", "UTF-8"},
      {"text/html", "<meta charset='gbk'>", "GBK"},
      {"text/html", "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=big5\">", "BIG5"},
      {"text/html", "<p>plain ascii</p>", "UTF-8"},
      {"text/html", Utf8ToGbk("<p>信息</p>"), "GBK"},
      {"text/html; charset=iso-8859-1", "", "WINDOWS-1252"},
  };
  for (const Case& c : cases) EXPECT_EQ(PageCharset(c.ContentType, c.Body), c.Want) << c.ContentType << c.Body;
}

TEST(PostInfo2Web, FillsTheFormAsABrowserSendsIt) {
  const std::string html = GbkToUtf8(GbkReportPage());
  TWebFormPost post;
  std::string why;
  ASSERT_TRUE(BuildInfoFormPost(html, "http://s.example/e/TestErrInfo/RegInfo_InSert.asp", "GBK",
                                "[错误反馈]\r\nAllTestID=7\nAnswer=A B", "LorvaneE2E2027版", post, why))
      << why;
  EXPECT_EQ(post.Method, "POST");
  EXPECT_EQ(post.URL, "http://s.example/e/TestErrInfo/RegInfo_Save.asp");
  EXPECT_EQ(post.ContentType, "application/x-www-form-urlencoded");
  // Fields in page order; the unchecked box and the reset button are not sent,
  // the clicked submit button is; line breaks go as CR LF.
  EXPECT_EQ(post.Body, "Kind=" + FormUrlEncode(Utf8ToGbk("题库")) + "&Info=" +
                           FormUrlEncode(Utf8ToGbk("[错误反馈]\r\nAllTestID=7\r\nAnswer=A B")) +
                           "&Version=LorvaneE2E2027%B0%E6&Add=" + FormUrlEncode(Utf8ToGbk("提交")));
  EXPECT_NE(post.Body.find("Answer%3DA+B"), std::string::npos);
}

TEST(PostInfo2Web, FormVariants) {
  TWebFormPost post;
  std::string why;
  // Ids instead of names, any case; a GET form; a character GBK lacks.
  const std::string getPage =
      "<form action='save.asp?old=1'><input id='INFO' name='i'><input id='version' name='v'>"
      "<button id='add'>发送</button></form><p>信息</p>";
  ASSERT_TRUE(BuildInfoFormPost(getPage, "http://s.example/d/p.asp", "GBK", "ab\r\nc 😀", "V1", post, why)) << why;
  EXPECT_EQ(post.Method, "GET");
  EXPECT_EQ(post.URL, "http://s.example/d/save.asp?i=abc+%26%23128512%3B&v=V1");

  // accept-charset wins over the page; multipart keeps the bytes as they are.
  const std::string multi =
      "<form method=post enctype='multipart/form-data' accept-charset='utf-8'>"
      "<input type=hidden name=Info><input name=Version><input type=image name=Add src=a.gif></form>";
  ASSERT_TRUE(BuildInfoFormPost(multi, "http://s.example/p", "GBK", "信息\nx", "V", post, why)) << why;
  EXPECT_EQ(post.URL, "http://s.example/p");
  ASSERT_EQ(post.ContentType.rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_NE(post.Body.find("name=\"Info\"\r\n\r\n信息\r\nx\r\n"), std::string::npos);
  EXPECT_NE(post.Body.find("name=\"Add.x\"\r\n\r\n0\r\n"), std::string::npos);

  struct Bad {
    const char* Html;
  };
  const Bad bad[] = {
      {"<form><input name=Info><input name=Version></form>"},                       // no Add
      {"<input name=Info><input name=Version><input type=submit name=Add>"},        // no form
      {"<form action='javascript:go()'><input name=Info><input name=Version><input type=submit name=Add></form>"},
  };
  for (const Bad& b : bad) EXPECT_FALSE(BuildInfoFormPost(b.Html, "http://s.example/p", "UTF-8", "x", "v", post, why)) << b.Html;
}

TEST(PostInfo2Web, PageTextLeavesOutScripts) {
  EXPECT_EQ(PageText("<html><head><title>T</title><script>var s='信息';</script><style>p{}</style></head>"
                     "<body><p>A<b>B</b></p></body></html>"),
            "TAB");
}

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
    TFakePublisher gone;
    closed = gone.PageURL();
  }
  TfrmPostInfo2Web form;
  EXPECT_FALSE(form.SubmitInfoForm(closed, "t", "v"));
  EXPECT_FALSE(form.PageComplete);
  EXPECT_EQ(PostInfoToWeb("not an address", "t", "v", false), piFailed);
}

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
