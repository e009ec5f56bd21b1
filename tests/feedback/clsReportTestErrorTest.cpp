// Tests of sending reports: the report text, one report with its question
// and message, all unsent reports, and what the store keeps of each outcome.
// The publisher is a page served on loopback that accepts chosen questions.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <set>
#include <thread>

#include "feedback/clsReportError.h"
#include "feedback/clsReportTestError.h"
#include "shell/clsGlobe.h"
#include "feedback/ufrmPostInfo2Web.h"
#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "support/TempBank.h"
#include "support/TestNet.h"

namespace {

// The publisher's site: its report page (UTF-8 this time), accepting the
// reports of the questions in Accept.
class TPublisher {
 public:
  std::set<int> Accept;
  int Requests = 0;

  TPublisher() {
    svr_.Get("/e/TestErrInfo/RegInfo_InSert.asp", [this](const httplib::Request&, httplib::Response& res) {
      Count();
      res.set_content(
          "<html><head><meta charset=utf-8></head><body>错误信息<form method=post action=Save.asp>"
          "<textarea name=Info></textarea><input name=Version><input type=submit id=Add value=OK></form></body></html>",
          "text/html");
    });
    svr_.Post("/e/TestErrInfo/Save.asp", [this](const httplib::Request& req, httplib::Response& res) {
      Count();
      const std::string info = req.get_param_value("Info");
      bool ok = false;
      for (int id : Accept) ok = ok || info.find("AllTestID=" + std::to_string(id) + "\r\n") != std::string::npos;
      res.set_content(ok ? "<p>信息提交成功</p>" : "<p>信息有误</p>", "text/html; charset=utf-8");
    });
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::yield();
  }
  ~TPublisher() {
    svr_.stop();
    thread_.join();
  }
  std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/e"; }

 private:
  void Count() {
    std::lock_guard<std::mutex> lock(m_);
    ++Requests;
  }
  httplib::Server svr_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
};

// A site that takes the connection and never says a word.
class TSilentSite {
 public:
  std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(listener_.Port()) + "/e"; }

 private:
  TTestListener listener_;
};

// Waits until the sending shows its cancellable progress; returns the caption.
std::string WaitForCancellableProgress() {
  for (;;) {
    const TProgressState p = ProgressState();
    if (p.Visible && p.Cancelable) return p.Caption;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// An installation whose application information names the fake site; the
// boxes the operations show are collected.
class ReportSend : public ::testing::Test {
 protected:
  TTempBank bank;
  TPublisher site;
  std::vector<std::string> boxes;
  std::vector<std::string> questions;
  bool answer = false;

  void SetUp() override {
    Globe->AppInfo.AppEName = "LorvaneT";
    Globe->AppInfo.AppVersion = "2027版";
    Globe->AppInfo.DbVersion = "1.0";
    Globe->AppInfo.ErrInfoUrl = site.BaseURL();
    SetInfoSink([this](const std::string& m) { boxes.push_back(m); });
    SetAskSink([this](const std::string& q) {
      questions.push_back(q);
      return answer;
    });
  }
  void TearDown() override {
    SetInfoSink(nullptr);
    SetAskSink(nullptr);
  }
  std::string Sent(int AllTestID) const {
    return bank.Value("SELECT [IsReport] FROM [ReportError] WHERE [AllTestID]=" + std::to_string(AllTestID));
  }
};

}  // namespace

TEST(ReportText, EightLinesWithTheTextsAsTheyAre) {
  EXPECT_EQ(TReportTestError::BuildErrorReportText(1234, "A", "1.0", "2027版", "LorvaneT", "", "B"),
            "[错误反馈]\r\nAllTestID=1234\r\nAppEName=LorvaneT\r\nAppVersion=2027版\r\nDbVersion=1.0\r\n"
            "Answer=A\r\nRightAnswer=B\r\nOtherError=");
  EXPECT_EQ(TReportTestError::BuildErrorReportText(1, "50%", "d", "v", "e", "a=b&c\r\nd", "%s"),
            "[错误反馈]\r\nAllTestID=1\r\nAppEName=e\r\nAppVersion=v\r\nDbVersion=d\r\n"
            "Answer=50%\r\nRightAnswer=%s\r\nOtherError=a=b&c\r\nd");
}

TEST_F(ReportSend, OneReportTellsTheOutcomeAndKeepsIt) {
  site.Accept = {5};
  TReportTestError sender;
  // A new report that the site accepts.
  EXPECT_TRUE(sender.ReportOneError(5, "A", "B", false, true, ""));
  EXPECT_EQ(Sent(5), "TRUE");
  // A new report that the site refuses is still saved, as not sent.
  EXPECT_FALSE(sender.ReportOneError(6, "C", "", false, true, "题干有错字"));
  EXPECT_EQ(Sent(6), "FALSE");
  EXPECT_EQ(bank.Value("SELECT [OtherError] FROM [ReportError] WHERE [AllTestID]=6"), "题干有错字");
  EXPECT_EQ(boxes, (std::vector<std::string>{ReportSentMessage, ReportNotSentMessage}));
  EXPECT_TRUE(questions.empty());
}

TEST_F(ReportSend, ResendingAsksFirstAndNoKeepsItUnsent) {
  site.Accept = {5};
  TReportTestError sender;
  ASSERT_TRUE(sender.ReportOneError(5, "A", "B", false, true, ""));
  const int before = site.Requests;
  boxes.clear();
  answer = false;
  EXPECT_FALSE(sender.ReportOneError(5, "A", "B2", true, false, ""));
  EXPECT_EQ(questions, (std::vector<std::string>{ReportAgainQuestion}));
  EXPECT_EQ(site.Requests, before);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Sent(5), "FALSE");
  EXPECT_EQ(bank.Value("SELECT [RightAnswer] FROM [ReportError] WHERE [AllTestID]=5"), "B2");

  answer = true;
  EXPECT_TRUE(sender.ReportOneError(5, "A", "B2", true, false, ""));
  EXPECT_EQ(Sent(5), "TRUE");
}

TEST_F(ReportSend, AllUnsentReportsAreTriedOnce) {
  TReportErrorArr list(4);
  const int ids[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    list[i].AllTestID = ids[i];
    list[i].Answer = "A";
    list[i].RightAnswer = "B";
    list[i].IsReport = i == 3;  // the last one went before
    SaveErrorReport(ids[i], "A", "B", true, list[i].IsReport, "");
  }
  site.Accept = {2, 4};
  TReportTestError sender;
  EXPECT_EQ(sender.ReportAllErrors(list), "要反馈的数据有3条，成功反馈1条。");
  EXPECT_EQ(site.Requests, 6);  // page and answer for each of the three
  EXPECT_FALSE(list[0].IsReport);
  EXPECT_TRUE(list[1].IsReport);
  EXPECT_FALSE(list[2].IsReport);
  EXPECT_TRUE(list[3].IsReport);
  EXPECT_EQ(Sent(1) + Sent(2) + Sent(3) + Sent(4), "FALSETRUEFALSETRUE");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(questions.empty());
}

TEST_F(ReportSend, NothingDueMeansNoNetwork) {
  TReportErrorArr list(2);
  list[0].IsReport = list[1].IsReport = true;
  TReportTestError sender;
  EXPECT_EQ(sender.ReportAllErrors(list), ReportAllNothingMessage);
  TReportErrorArr none;
  EXPECT_EQ(sender.ReportAllErrors(none), ReportAllNothingMessage);
  EXPECT_EQ(site.Requests, 0);
}

TEST_F(ReportSend, ASiteThatNeverAnswersIsCancelledAndNothingCountsAsSent) {
  TSilentSite silent;
  Globe->AppInfo.ErrInfoUrl = silent.BaseURL();
  SetPostInfoTimeOut(3600 * 1000);  // only the cancel can end these waits
  TReportTestError sender;

  // One report: the box says it was cancelled, the report stays unsent.
  SaveErrorReport(7, "A", "B", true, true, "");
  bool ok = true;
  std::thread one([&] { ok = sender.SendOneError(7, "A", "B", true, false, ""); });
  EXPECT_EQ(WaitForCancellableProgress(), ReportSendingCaption);
  EXPECT_TRUE(CancelProgress());
  one.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(boxes, std::vector<std::string>{ReportCancelledMessage});
  EXPECT_EQ(Sent(7), "FALSE");

  // All reports: the cancel ends the whole sending; none is counted sent.
  TReportErrorArr list(2);
  for (int i = 0; i < 2; ++i) {
    list[i].AllTestID = 20 + i;
    list[i].Answer = "A";
    SaveErrorReport(20 + i, "A", "", true, false, "错");
  }
  std::string summary;
  std::thread all([&] { summary = sender.ReportAllErrors(list); });
  EXPECT_EQ(WaitForCancellableProgress(), "正在发送错误反馈（第1条，共2条）...");
  EXPECT_TRUE(CancelProgress());
  all.join();
  EXPECT_EQ(summary, "发送已取消。要反馈的数据有2条，成功反馈0条。");
  EXPECT_FALSE(list[0].IsReport || list[1].IsReport);
  EXPECT_EQ(Sent(20) + Sent(21), "FALSEFALSE");
  EXPECT_FALSE(ProgressState().Visible);
  EXPECT_FALSE(CancelProgress());  // nothing left to cancel
  SetPostInfoTimeOut(0);
}
