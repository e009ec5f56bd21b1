// Operations: the answer envelope, what operations tell the view, the main
// window's operations, and one operation at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "browser/ApiList.h"
#include "shell/UContainer.h"
#include "browser/apiMain.h"
#include "browser/clsApi.h"
#include "browser/clsPageStore.h"
#include "shell/clsGlobe.h"
#include "shell/prg.h"
#include "shell/ufrmProgress.h"
#include "support/TempBank.h"

namespace {

// A registry and form store per test; Run sends an empty object unless a body is given.
struct Api {
  TApiRegistry reg;
  TFormStore forms;
  TApiReply Run(const std::string& op, const std::string& body = "{}") { return RunApiOperation(reg, forms, op, body); }
};

}  // namespace

TEST(RunApiOperation, AnswerCarriesResultMessagesOrAbortOrError) {
  Api api;
  // Messages from ShowInfo are returned in order beside the result; n = 41 comes back as 42.
  api.reg.Add("ok", [](TApiContext& c) {
    ShowInfo("第一条");
    ShowInfo("第二条");
    return json{{"n", c.Int("n") + 1}};
  });
  // ShowInfoAndAbort ends the operation: the reply carries the info, aborted, the messages shown
  // before it, and no result.
  api.reg.Add("info", [](TApiContext&) -> json {
    ShowInfo("之前");
    ShowInfoAndAbort("请先选择章节。");
  });
  // A bare EAbort aborts without any info text.
  api.reg.Add("silent", [](TApiContext&) -> json { throw EAbort(); });
  // Any other exception becomes a 500 whose body is only the error text.
  api.reg.Add("fail", [](TApiContext&) -> json { throw std::runtime_error("database is locked"); });

  TApiReply r = api.Run("ok", R"({"n": 41})");
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body["result"]["n"], 42);
  EXPECT_EQ(r.Body["messages"], json({"第一条", "第二条"}));

  r = api.Run("info");
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body["info"], "请先选择章节。");
  EXPECT_EQ(r.Body["aborted"], true);
  EXPECT_EQ(r.Body["messages"], json({"之前"}));
  EXPECT_FALSE(r.Body.contains("result"));

  r = api.Run("silent");
  EXPECT_EQ(r.Body["aborted"], true);
  EXPECT_FALSE(r.Body.contains("info"));

  r = api.Run("fail");
  EXPECT_EQ(r.Status, 500);
  EXPECT_EQ(r.Body, json({{"error", "database is locked"}}));
}

TEST(RunApiOperation, RequestsThatCannotRunAreRefusedWithTheReason) {
  Api api;
  api.reg.Add("ok", [](TApiContext& c) { return json{{"url", c.Str("url")}}; });
  struct Case {
    const char* op;
    const char* body;
    int status;
  } cases[] = {
      {"nope", "{}", 404},
      {"ok", "not json", 400},
      {"ok", "[1,2]", 400},
      {"ok", "{}", 400},             // missing argument
      {"ok", R"({"url": 3})", 400},  // wrong type
      {"ok", R"({"url": "x"})", 200},
      {"ok", "", 400},  // no body: no arguments
  };
  // Every refused request must carry its reason as a string in "error".
  for (const auto& c : cases) {
    TApiReply r = api.Run(c.op, c.body);
    EXPECT_EQ(r.Status, c.status) << c.op << " " << c.body;
    if (c.status != 200) {
      EXPECT_TRUE(r.Body["error"].is_string()) << c.body;
    }
  }
}

TEST(RunApiOperation, PageLoadedIntoABrowserIsServedFromANewAddressWithItsHostFlags) {
  Api api;
  api.reg.Add("show", [](TApiContext&) {
    TWebBrowser browser("WebBrowser1");
    // The container's flags travel with the load action under "host".
    TWBContainer host(&browser);
    host.SelectionOn = false;
    LoadHTMLIntoBrowser("<p>页面</p>", browser);
    return json::object();
  });
  TApiReply r = api.Run("show");
  ASSERT_EQ(r.Body["actions"].size(), 1u);
  const json& a = r.Body["actions"][0];
  EXPECT_EQ(a["kind"], "load");
  EXPECT_EQ(a["frame"], "WebBrowser1");
  EXPECT_EQ(a["host"]["SelectionOn"], false);
  EXPECT_EQ(a["host"]["OwnPopupMenu"], false);
  const std::string url = a["url"];
  ASSERT_EQ(url.rfind("/page/", 0), 0u);
  // The address is "/page/" (6 characters) plus a 32-character key, 38 in all; the key alone finds
  // the stored HTML.
  EXPECT_EQ(url.size(), 6u + 32u);
  auto page = PageStore().Get(url.substr(6));
  ASSERT_TRUE(page);
  EXPECT_EQ(*page, "<p>页面</p>");
}

TEST(RunApiOperation, ProgressLeftOpenByAFailedLoopIsClosedAndTheFailureLogged) {
  Api api;
  api.reg.Add("loop", [](TApiContext&) -> json {
    ShowProgress(1, 9, "正在执行...");
    throw std::runtime_error("disk full");
  });
  // Stderr is captured over both runs, so the log must be exactly one line, from the failed loop.
  testing::internal::CaptureStderr();
  api.Run("loop");
  api.Run("nope");  // a 404 is the caller's mistake, not a fault of ours
  const std::string log = testing::internal::GetCapturedStderr();
  // The progress the failing loop left open is hidden once the operation has failed.
  EXPECT_FALSE(ProgressState().Visible);
  EXPECT_EQ(log, "lorvane: operation loop failed: disk full\n");
}

TEST(RunApiOperation, DocumentsAreServedApartFromProgramPages) {
  Api api;
  api.reg.Add("show", [](TApiContext&) {
    TWebBrowser browser("WebBrowser1");
    // A browser that shows documents gets a sandboxed "/doc/" address; cutting the 5-character
    // prefix gives the key.
    browser.ShowsDocuments = true;
    LoadHTMLIntoBrowser("<p>资料</p>", browser);
    return json::object();
  });
  const json a = api.Run("show").Body["actions"][0];
  EXPECT_EQ(a["sandbox"], true);
  const std::string url = a["url"];
  ASSERT_EQ(url.rfind("/doc/", 0), 0u);
  EXPECT_EQ(*PageStore().GetDocument(url.substr(5)), "<p>资料</p>");
  EXPECT_FALSE(PageStore().Get(url.substr(5)));  // never as a page that gets the frame script
}

// The submission of an error report waits on a web site without holding
// the operation lock; this is the mechanism it uses.
TEST(RunApiOperation, AnOperationWaitingOutsideLetsOthersRun) {
  Api api;
  std::promise<void> waiting, release;
  std::shared_future<void> released = release.get_future().share();
  api.reg.Add("wait", [&](TApiContext&) {
    {
      // The operation stays out of the lock only while this object lives; the message shown after
      // the block still reaches its reply.
      TOutsideWait outside;
      waiting.set_value();
      released.wait();
    }
    ShowInfo("又轮到我了");
    return json::object();
  });
  api.reg.Add("ping", [](TApiContext&) { return json{{"pong", true}}; });
  auto slow = std::async(std::launch::async, [&] { return api.Run("wait"); });
  // The ping starts only after the waiting operation signals, so it runs while that one is parked.
  waiting.get_future().wait();
  auto quick = std::async(std::launch::async, [&] { return api.Run("ping"); });
  // The 60-second bound turns a held lock into a failure instead of a hang.
  ASSERT_EQ(quick.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the lock was held";
  EXPECT_EQ(quick.get().Body["result"]["pong"], true);
  release.set_value();
  EXPECT_EQ(slow.get().Body["messages"], json({"又轮到我了"}));
}

TEST(RunApiOperation, OperationsNeverOverlap) {
  Api api;
  // inside counts operations running now; the compare-exchange loop only ever raises most to the
  // highest count seen.
  std::atomic<int> inside{0}, most{0};
  api.reg.Add("work", [&](TApiContext&) {
    int now = ++inside;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // Yielding keeps each run inside long enough for an overlapping run to push the count above 1.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    --inside;
    return json::object();
  });
  std::vector<std::thread> threads;
  // 4 threads of 25 runs each: 100 operations contend for the lock.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i) api.Run("work");
    });
  for (auto& t : threads) t.join();
  // A peak of 1 means no two operations ran at the same time.
  EXPECT_EQ(most.load(), 1);
}

TEST(FormStore, TheLeastRecentlyUsedWindowMakesRoomAndItsViewIsToldSo) {
  // A store that keeps at most 3 windows.
  TFormStore forms(3);
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) ids.push_back(forms.Keep(std::make_shared<TfrmBaseForm>()));
  // Finding a window counts as a use, so ids[1] becomes the least recently used and is the one
  // dropped when a fourth window is kept.
  ASSERT_TRUE(forms.Find<TfrmBaseForm>(ids[0]));  // used: now the newest
  ids.push_back(forms.Keep(std::make_shared<TfrmBaseForm>()));
  EXPECT_EQ(forms.Count(), 3u);
  EXPECT_TRUE(forms.Find<TfrmBaseForm>(ids[0]));
  EXPECT_FALSE(forms.Find<TfrmBaseForm>(ids[1]));

  // Looking up the dropped window fails with DroppedMessage, so its view learns the window was
  // dropped to make room.
  json args = {{"window", ids[1]}};
  TApiContext late(args, forms);
  try {
    late.Form<TfrmBaseForm>();
    ADD_FAILURE() << "a dropped window was found";
  } catch (const EApiBadRequest& e) {
    EXPECT_STREQ(e.what(), TFormStore::DroppedMessage);
  }
  // A window its view closed, and an id never kept, both report ClosedMessage.
  forms.Drop(ids[0]);  // closed by its view
  EXPECT_STREQ(forms.MissingMessage(ids[0]), TFormStore::ClosedMessage);
  EXPECT_STREQ(forms.MissingMessage("w999999"), TFormStore::ClosedMessage);

  // Views that never close their windows cannot make the store grow.
  for (int i = 0; i < 3000; ++i) forms.Keep(std::make_shared<TfrmBaseForm>());
  // After 3000 more windows are kept, the count is still the capacity of 3.
  EXPECT_EQ(forms.Count(), 3u);
}

TEST(FormStore, OpenedWindowIsKeptUntilClosed) {
  Api api;
  RegisterMainOperations(api.reg);
  std::string id;
  api.reg.Add("open", [&](TApiContext& c) {
    auto f = std::make_shared<TfrmBaseForm>();
    f->Caption = "专业题库";
    // OpenForm returns the window id and adds an open action carrying the form's class name, its
    // caption, modal false and the view's arguments.
    id = c.OpenForm(f, "/menu/js/views/TfrmChapter.js", {{"x", 1}});
    return json::object();
  });
  api.reg.Add("caption", [](TApiContext& c) { return json{{"caption", c.Form<TfrmBaseForm>()->Caption}}; });
  TApiReply r = api.Run("open");
  const json& a = r.Body["actions"][0];
  EXPECT_EQ(a["kind"], "open");
  EXPECT_EQ(a["form"], "TfrmBaseForm");
  EXPECT_EQ(a["caption"], "专业题库");
  EXPECT_EQ(a["modal"], false);
  EXPECT_EQ(a["window"], id);
  EXPECT_EQ(api.Run("caption", json({{"window", id}}).dump()).Body["result"]["caption"], "专业题库");
  // form.close from the main operations drops the window, so the caption lookup then fails with
  // 400.
  api.Run("form.close", json({{"window", id}}).dump());
  EXPECT_EQ(api.Run("caption", json({{"window", id}}).dump()).Status, 400);
}

class MainOperations : public ::testing::Test {
 protected:
  TTempBank bank;
  Api api;
  void SetUp() override {
    // The caption joins name and version, "知行题苑" and "2027版".
    Globe->AppInfo.AppName = "知行题苑";
    Globe->AppInfo.AppVersion = "2027版";
    Globe->AppInfo.HomePage = "http://www.lorvane.example/";
    RegisterMainOperations(api.reg);  // no window registered: the test adds its own
  }
  json Navigate(const std::string& url) { return api.Run("main.navigate", json({{"url", url}}).dump()).Body; }
};

TEST_F(MainOperations, OpenShowsTheMainPageInWebBrowser1) {
  // The main page template's [SoftName] is replaced by that caption, and CRLF is appended.
  bank.WriteFile("Menu/Model/Main.html", "<h1>[SoftName]</h1>");
  json b = api.Run("main.open").Body;
  EXPECT_EQ(b["result"]["caption"], "知行题苑2027版");
  ASSERT_EQ(b["actions"].size(), 1u);
  EXPECT_EQ(b["actions"][0]["frame"], "WebBrowser1");
  EXPECT_EQ(b["actions"][0]["host"]["ScrollBarsOn"], false);
  const std::string url = b["actions"][0]["url"];
  EXPECT_EQ(*PageStore().Get(url.substr(6)), "<h1>知行题苑2027版</h1>\r\n");
}

TEST_F(MainOperations, CommandWithoutItsWindowSaysSoAndARegisteredEntryRuns) {
  // With no history window operation registered, the command is cancelled with NotOpenMessage.
  json b = Navigate("[HISTORY]");
  EXPECT_EQ(b["result"]["cancel"], true);
  EXPECT_EQ(b["messages"], json({NotOpenMessage}));

  api.reg.Add("OpenHistoryWindow", [](TApiContext& c) {
    c.OpenForm(std::make_shared<TfrmBaseForm>(), "/menu/js/views/TfrmHistory.js");
    return json::object();
  });
  b = Navigate("[history][chaptertest]");  // chapter practice comes first in the table
  EXPECT_EQ(b["messages"], json({NotOpenMessage}));
  // Once OpenHistoryWindow is registered, [history] opens its window with no message.
  b = Navigate("[history]");
  EXPECT_TRUE(b["messages"].empty());
  EXPECT_EQ(b["actions"][0]["kind"], "open");
}

TEST_F(MainOperations, BuiltInCommandsTellTheViewWhatToDo) {
  json b = Navigate("[close]");
  ASSERT_EQ(b["actions"].size(), 1u);
  EXPECT_EQ(b["actions"][0]["kind"], "ask");
  EXPECT_EQ(b["actions"][0]["message"], "是否要退出系统？");
  EXPECT_EQ(b["actions"][0]["yes"]["op"], "main.close");

  b = Navigate("[help]");
  EXPECT_EQ(b["actions"][0], json({{"kind", "newtab"}, {"url", "/menu/help/html/%E4%B8%BB%E7%95%8C%E9%9D%A2.html"}}));

  // The home page opens in a new tab; after a javascript: address is set, nothing is opened and
  // one message is given.
  b = Navigate("[homepage]");
  EXPECT_EQ(b["actions"][0], json({{"kind", "newtab"}, {"url", "http://www.lorvane.example/"}}));
  Globe->AppInfo.HomePage = "javascript:alert(1)";
  b = Navigate("[homepage]");
  EXPECT_TRUE(b["actions"].empty());
  EXPECT_EQ(b["messages"].size(), 1u);

  b = Navigate("[nothing]");
  EXPECT_EQ(b["actions"][0]["kind"], "message");
  EXPECT_EQ(b["actions"][0]["message"], "Url=[nothing]，没有相应的操作");
  EXPECT_EQ(b["actions"][0]["caption"], "知行题苑");  // as on a test page

  // An ordinary address is let through: not cancelled and no actions.
  b = Navigate("/menu/help/html/关于.html");
  EXPECT_EQ(b["result"]["cancel"], false);
  EXPECT_TRUE(b["actions"].empty());
}

TEST_F(MainOperations, CloseEndsTheProgramAfterItsAnswer) {
  // main.close asks the program to stop after the answer, whose last action is "stopped";
  // navigating to [close] only asks the question and stops nothing.
  TApiReply r = api.Run("main.close");
  EXPECT_TRUE(r.StopRequested);
  EXPECT_EQ(r.Body["actions"].back()["kind"], "stopped");
  EXPECT_FALSE(api.Run("main.navigate", R"({"url": "[close]"})").StopRequested);
}
