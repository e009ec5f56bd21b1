// The loopback server: which files it serves, whom it answers, and what
// every answer carries.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "browser/clsPageStore.h"
#include "browser/clsStartupPage.h"
#include "browser/clsWebServer.h"
#include "platform/clsPlatformFile.h"
#include "shell/prg.h"
#include "shell/ufrmProgress.h"

using json = nlohmann::json;

namespace fs = std::filesystem;

namespace {

// home/Menu with a few files, and a secret beside Menu/ that must never leave.
class TMenuFolder {
 public:
  // The folder gets a random name under the temp directory, so runs that overlap do not share
  // files. Data/Maindb.db holds the marker "SECRET-BANK", which later tests search for in every
  // answer body.
  TMenuFolder() {
    root_ = fs::temp_directory_path() / ("h6-menu-" + RandomToken(8));
    fs::create_directories(root_ / "Menu/css");
    fs::create_directories(root_ / "Menu/help/html");
    Write("Menu/css/app.css", "body{}");
    Write("Menu/help/html/主界面.html", "<p>帮助</p>");
    Write("Data/Maindb.db", "SECRET-BANK");
    // Links out of Menu/ and one that stays inside, where the system makes them.
    std::error_code ec;
    // The three links are made in a chain: each is tried only if the one before succeeded. So
    // links_ is true only when all of them exist, and the cases that need a link are skipped
    // otherwise.
    fs::create_symlink(root_ / "Data/Maindb.db", root_ / "Menu/escape.db", ec);
    if (!ec) fs::create_symlink(root_ / "Data", root_ / "Menu/data", ec);
    if (!ec) fs::create_symlink(root_ / "Menu/css/app.css", root_ / "Menu/inside.css", ec);
    links_ = !ec;
  }
  ~TMenuFolder() { fs::remove_all(root_); }
  // Menu() ends in "/", which is the form in which ResolveMenuFile and TWebServer receive the
  // folder.
  std::string Menu() const { return PlatformPathText(root_ / "Menu") + "/"; }
  bool Links() const { return links_; }
  // The relative name uses "/" separators and is converted by PlatformPath. Parent folders are
  // made first, so a file can be written into a new subfolder.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / PlatformPath(rel)).parent_path());
    std::ofstream(root_ / PlatformPath(rel), std::ios::binary) << text;
  }

 private:
  fs::path root_;
  bool links_ = false;
};

}  // namespace

TEST(ResolveMenuFile, OnlyRegularFilesReallyInsideMenuAreServed) {
  TMenuFolder m;
  struct Case {
    const char* rel;
    bool served;
  } cases[] = {
      {"css/app.css", true},        {"help/html/主界面.html", true},
      {"inside.css", true},  // a link that stays inside
      {"../Data/Maindb.db", false}, {"css/../../Data/Maindb.db", false},
      {"css/../app.css", false},  // ".." is refused even when it would stay inside
      {"./css/app.css", false},     {"/etc/passwd", false},
      {"css//app.css", false},      {"css\\..\\..\\Data\\Maindb.db", false},
      {"escape.db", false},                          // a link out of Menu/
      {"data/Maindb.db", false},    {"css", false},  // a folder
      {"css/none.css", false},      {"", false},
  };
  // The canonical Menu path has its links resolved, and the trailing "/" keeps a sibling folder
  // whose name merely begins the same way from passing the prefix check.
  const std::string inside = PlatformPathText(fs::canonical(PlatformPath(m.Menu()))) + "/";
  for (const auto& c : cases) {
    // The link case is dropped on systems where the fixture could not make links.
    if (!m.Links() && std::string(c.rel) == "inside.css") continue;
    // An empty result means refused. A served file must be a regular file whose resolved path lies
    // under inside.
    const std::string file = ResolveMenuFile(m.Menu(), c.rel);
    EXPECT_EQ(!file.empty(), c.served) << c.rel;
    if (!file.empty()) {
      EXPECT_EQ(file.rfind(inside, 0), 0u) << file;
    }
  }
}

TEST(IsLoopbackHost, OnlyOurOwnNameAndPort) {
  EXPECT_TRUE(IsLoopbackHost("127.0.0.1:8080", 8080));
  EXPECT_TRUE(IsLoopbackHost("localhost:8080", 8080));
  EXPECT_TRUE(IsLoopbackHost("LOCALHOST:8080", 8080));
  for (const char* h : {"127.0.0.1:8081", "127.0.0.1", "evil.example:8080", "127.0.0.1.evil.example:8080", "",
                        "[::1]:8080", "localhost:8080.evil"})
    EXPECT_FALSE(IsLoopbackHost(h, 8080)) << h;
}

TEST(ETagMatches, ListsWildcardAndWeakTags) {
  // The tag is compared in its quoted form. In If-None-Match, a list separated by commas with
  // spaces around the entries, a weak W/ prefix and "*" are all accepted.
  const std::string tag = "\"1a-6-65f.0\"";
  struct Case {
    const char* header;
    bool match;
  } cases[] = {
      {"\"1a-6-65f.0\"", true},
      {"W/\"1a-6-65f.0\"", true},
      {"\"other\", \"1a-6-65f.0\"", true},
      {" \"other\" ,W/\"1a-6-65f.0\" ", true},
      {"*", true},
      {"", false},
      {"\"1a-6-65f.1\"", false},
      {"1a-6-65f.0", false},  // unquoted: not the same tag
      {"\"1a-6-65f.0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ETagMatches(c.header, tag), c.match) << c.header;
  // "*" matches only an existing tag: with an empty tag there is nothing for it to match.
  EXPECT_FALSE(ETagMatches("*", ""));
}

TEST(InjectFrameScript, ScriptGoesIntoTheHeadAndNeverBeforeTheDoctype) {
  const std::string s = "<script type=\"module\" src=\"/f.js\"></script>";
  struct Case {
    std::string page, want;
  } cases[] = {
      {"<html><HEAD><title>t</title></HEAD></html>", "<html><HEAD>" + s + "<title>t</title></HEAD></html>"},
      {"<head lang=\"zh\">x", "<head lang=\"zh\">" + s + "x"},
      {"<header>h</header><head>x", "<header>h</header><head>" + s + "x"},
      {"<!DOCTYPE html><p>x", "<!DOCTYPE html>" + s + "<p>x"},
      {"<p>x", s + "<p>x"},
  };
  // The script goes right after the opening head tag, whatever its letter case and attributes;
  // "<header>" is not taken for it. Without a head it follows the doctype, and without either it
  // comes first.
  for (const auto& c : cases) EXPECT_EQ(InjectFrameScript(c.page, "/f.js"), c.want) << c.page;
}

// Each test gets its own menu folder, a registry holding "echo" and "stop", and a server started
// on port 0, so any free port is used. stops counts the calls of the stop callback.
class LiveServer : public ::testing::Test {
 protected:
  TMenuFolder menu;
  TApiRegistry reg;
  std::unique_ptr<TWebServer> server;
  std::atomic<int> stops{0};

  void SetUp() override {
    reg.Add("echo", [](TApiContext& c) { return json{{"got", c.Str("x")}}; });
    reg.Add("stop", [](TApiContext& c) {
      c.RequestStop();
      return json::object();
    });
    // Several tests add operations to reg after Start and still expect them to be served.
    server = std::make_unique<TWebServer>(reg, menu.Menu());
    server->SetOnStopRequested([this] { ++stops; });
    ASSERT_TRUE(server->Start(0));
  }
  // The progress test calls Stop itself before TearDown runs, so a second Stop has to be harmless.
  void TearDown() override { server->Stop(); }

  httplib::Client Client() {
    httplib::Client cli("127.0.0.1", server->Port());
    // With URL encoding off, paths such as "%2e%2e" or a raw ".." reach the server as written,
    // which the traversal cases depend on.
    cli.set_url_encode(false);  // send the path exactly as written
    return cli;
  }
  httplib::Headers WithCookie(httplib::Headers h = {}) {
    // The cookie is exactly what the redirect sets, name=secret. Extra headers passed in h are
    // kept beside it.
    h.emplace("Cookie", server->CookieName() + "=" + server->Secret());
    return h;
  }
};

TEST_F(LiveServer, SecretInTheAddressBecomesACookieAndIsRequiredAfterwards) {
  auto cli = Client();
  auto r = cli.Get("/?key=" + server->Secret());
  ASSERT_TRUE(r);
  // The key in the address is turned into a 302 back to "/" that sets the cookie. The client sends
  // no cookie on its own afterwards, so the next plain requests are refused.
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/");
  const std::string cookie = r->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find(server->CookieName() + "=" + server->Secret()), std::string::npos);
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);

  EXPECT_EQ(cli.Get("/")->status, 403);
  EXPECT_EQ(cli.Get("/menu/css/app.css")->status, 403);
  EXPECT_EQ(cli.Get("/?key=" + std::string(32, '0'))->status, 403);
  EXPECT_EQ(cli.Get("/menu/css/app.css", {{"Cookie", server->CookieName() + "=wrong"}})->status, 403);
  auto ok = cli.Get("/menu/css/app.css", WithCookie());
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "body{}");
  EXPECT_EQ(ok->get_header_value("Content-Type"), "text/css; charset=utf-8");
}

TEST_F(LiveServer, TheWindowsStartKeyOpensOnceTheLearnersAddressAgainAndAgain) {
  // The key is everything after "?key=", that is 5 characters past where "?key=" starts.
  const auto keyOf = [](const std::string& Address) { return Address.substr(Address.find("?key=") + 5); };
  const std::string first = server->NewStartAddress();
  EXPECT_EQ(first.rfind("http://127.0.0.1:" + std::to_string(server->Port()) + "/?key=", 0), 0u) << first;
  // Start addresses carry a one-time key, never the lasting secret. Issuing a new key ends the one
  // before, a key opens the window once, and the secret itself may be used in the address again
  // and again.
  EXPECT_EQ(first.find(server->Secret()), std::string::npos) << "the secret never goes on a command line";
  const std::string second = server->NewStartAddress();
  auto cli = Client();
  EXPECT_EQ(cli.Get("/?key=" + keyOf(first))->status, 403);  // died with the new one
  auto r = cli.Get("/?key=" + keyOf(second));
  ASSERT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/");
  EXPECT_EQ(r->get_header_value("Set-Cookie"),
            server->CookieName() + "=" + server->Secret() + "; Path=/; HttpOnly; SameSite=Strict");
  EXPECT_EQ(cli.Get("/?key=" + keyOf(second))->status, 403);  // once only
  EXPECT_EQ(cli.Get("/?key=")->status, 403);                  // no key open: nothing matches it
  for (int i = 0; i < 2; ++i) EXPECT_EQ(cli.Get("/?key=" + server->Secret())->status, 302);
}

TEST_F(LiveServer, ARefusedRequestClosesItsConnectionAndStillGetsItsAnswer) {
  auto cli = Client();
  // Keep-alive is asked for, so the server's "Connection: close" on a refusal can be seen.
  cli.set_keep_alive(true);
  auto refused = cli.Get("/menu/css/app.css");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(refused->get_header_value("Connection"), "close");
  // A body announced but never read does not cost the answer.
  auto post = cli.Post("/api/echo", std::string(1 << 20, 'x'), "application/json");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 403);
  auto ok = cli.Get("/menu/css/app.css", WithCookie());
  EXPECT_EQ(ok->status, 200);
  // An accepted request on the same client is served normally and does not carry "close".
  EXPECT_NE(ok->get_header_value("Connection"), "close");
}

TEST_F(LiveServer, ForeignHostIsRefusedEvenWithTheSecret) {
  auto cli = Client();
  const std::string port = std::to_string(server->Port());
  // Each of these hosts is refused although the cookie and the secret are right: a foreign name,
  // the wrong port, and no port at all. So the Host check also guards the key exchange.
  for (const std::string& host : std::vector<std::string>{"evil.example:" + port, "127.0.0.1:1", "127.0.0.1"}) {
    auto r = cli.Get("/menu/css/app.css", WithCookie({{"Host", host}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403) << host;
    EXPECT_EQ(cli.Get("/?key=" + server->Secret(), {{"Host", host}})->status, 403) << host;
  }
  EXPECT_EQ(cli.Get("/menu/css/app.css", WithCookie({{"Host", "localhost:" + port}}))->status, 200);
}

TEST_F(LiveServer, NothingOutsideMenuIsEverServed) {
  auto cli = Client();
  for (const char* path :
       {"/menu/../Data/Maindb.db", "/menu/%2e%2e/Data/Maindb.db", "/menu/%2E%2E%2FData%2FMaindb.db",
        "/menu/css/..%2f..%2fData/Maindb.db", "/menu//etc/passwd", "/menu/%2fetc%2fpasswd", "/menu/escape.db",
        "/menu/data/Maindb.db", "/Data/Maindb.db", "/../Data/Maindb.db", "/menu/..%5c..%5cData%5cMaindb.db"}) {
    auto r = cli.Get(path, WithCookie());
    ASSERT_TRUE(r) << path;
    EXPECT_NE(r->status, 200) << path;
    // Besides a non-200 status, the body may not contain the bank marker or "root:", the start of
    // a passwd entry, so an error page cannot leak the file either.
    EXPECT_EQ(r->body.find("SECRET-BANK"), std::string::npos) << path;
    EXPECT_EQ(r->body.find("root:"), std::string::npos) << path;
  }
  // The help file name arrives as percent-encoded UTF-8 and must be decoded before it is looked
  // up.
  EXPECT_EQ(cli.Get("/menu/help/html/%E4%B8%BB%E7%95%8C%E9%9D%A2.html", WithCookie())->body, "<p>帮助</p>");
}

TEST(IsHelpPage, OnlyThePagesOfTheHelpAreFilledIn) {
  // A help page is an .html file directly under help/html/, with the folder and extension matched
  // in any letter case. A name that is only ".html", a non-HTML file and a help folder that is not
  // at the start are all rejected.
  const std::pair<const char*, bool> cases[] = {
      {"help/html/关于.html", true}, {"HELP/html/主界面.HTML", true}, {"help/help.css", false},
      {"Model/Main.html", false},    {"help/.html", false},           {"js/help/x.html", false},
  };
  for (auto [path, help] : cases) EXPECT_EQ(IsHelpPage(path), help) << path;
}

TEST_F(LiveServer, AHelpPageShowsTheVersionAndIsNeverKept) {
  menu.Write("Menu/help/html/关于.html", "<b>[AppVersion]</b>");
  menu.Write("Menu/css/version.css", "/*[AppVersion]*/");
  auto cli = Client();
  // Start-up has not run here: the bank names no version.
  auto about = cli.Get("/menu/help/html/%E5%85%B3%E4%BA%8E.html", WithCookie());
  ASSERT_EQ(about->status, 200);
  // Only help pages have "[AppVersion]" filled in, here with the text used when no version is
  // known. They are sent with no-store and no ETag, while a style sheet holding the same
  // placeholder is sent untouched.
  EXPECT_EQ(about->body, "<b>未注明</b>");
  EXPECT_EQ(about->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(about->has_header("ETag"));
  EXPECT_EQ(cli.Get("/menu/css/version.css", WithCookie())->body, "/*[AppVersion]*/");
}

TEST_F(LiveServer, EveryAnswerLetsOnlyTheProgramsOwnScriptsRun) {
  auto cli = Client();
  // Add stores a built page and returns its address; the page's own inline script is what the
  // policy must stop.
  const std::string url = PageStore().Add("<html><head></head><body><script>alert(1)</script></body></html>");
  auto r = cli.Get(url, WithCookie());
  ASSERT_EQ(r->status, 200);
  // The views' policy (a built page gets a tighter one, tested below).
  const std::string csp = cli.Get("/menu/css/app.css", WithCookie())->get_header_value("Content-Security-Policy");
  const std::string port = std::to_string(server->Port());
  EXPECT_NE(csp.find("script-src http://127.0.0.1:" + port + "/menu/js/ http://localhost:" + port + "/menu/js/;"),
            std::string::npos);
  const size_t from = csp.find("script-src");
  const std::string scriptSrc = csp.substr(from, csp.find(';', from) - from);
  // The views' script-src lists only the /menu/js/ folder on both loopback names. It has no
  // 'unsafe-' source and no 'self', so nothing served under /page/ or /api/ can run as a script.
  EXPECT_EQ(scriptSrc.find("unsafe"), std::string::npos);
  EXPECT_EQ(scriptSrc.find("'self'"), std::string::npos);  // not /page/ nor /api/
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
  // The frame module script is put straight after <head> in the built page.
  EXPECT_NE(r->body.find("<head><script type=\"module\" src=\"/menu/js/frame.js\"></script>"), std::string::npos);
  // A page id that was never issued gives 404, even with the cookie.
  EXPECT_EQ(cli.Get("/page/" + std::string(32, 'a'), WithCookie())->status, 404);
  // Refusals carry the policy too.
  EXPECT_FALSE(cli.Get("/")->get_header_value("Content-Security-Policy").empty());
}

TEST_F(LiveServer, AnswersAreSentAsTheyAreWhateverTheBrowserAccepts) {
  auto cli = Client();
  // Decompression is off, so the client sees the bytes exactly as sent. Each body is several
  // kilobytes, enough that compression would otherwise be worth applying.
  cli.set_decompress(false);
  const std::string css = "body{color:#000}\n" + std::string(4000, ' ') + "p{margin:0}\n";
  menu.Write("Menu/css/app.css", css);
  const std::string page = "<html><head></head><body>" + std::string(5000, 'x') + "</body></html>";
  const std::string pageURL = PageStore().Add(page);
  reg.Add("big", [](TApiContext&) { return json{{"text", std::string(5000, 'y')}}; });
  // Whatever encodings the request accepts, files, built pages and operation answers all come
  // without Content-Encoding and byte for byte as stored or built.
  for (const char* accepted : {"br", "gzip", "br, gzip, deflate", "identity"}) {
    auto file = cli.Get("/menu/css/app.css", WithCookie({{"Accept-Encoding", accepted}}));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->has_header("Content-Encoding")) << accepted;
    EXPECT_EQ(file->body, css) << accepted;
    auto built = cli.Get(pageURL, WithCookie({{"Accept-Encoding", accepted}}));
    EXPECT_FALSE(built->has_header("Content-Encoding")) << accepted;
    EXPECT_EQ(built->body, InjectFrameScript(page, "/menu/js/frame.js")) << accepted;
    auto op = cli.Post("/api/big", WithCookie({{"Accept-Encoding", accepted}}), "{}", "application/json");
    EXPECT_FALSE(op->has_header("Content-Encoding")) << accepted;
    EXPECT_EQ(json::parse(op->body)["result"]["text"], std::string(5000, 'y')) << accepted;
  }
}

TEST_F(LiveServer, AFileOfMenuIsRevalidatedAndSentAgainOnlyWhenItChanged) {
  auto cli = Client();
  auto first = cli.Get("/menu/css/app.css", WithCookie());
  ASSERT_EQ(first->status, 200);
  const std::string tag = first->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  // no-cache with an ETag makes the browser ask again each time, so a rewritten file is noticed.
  EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");

  auto same = cli.Get("/menu/css/app.css", WithCookie({{"If-None-Match", tag}}));
  // A matching tag gives 304 with an empty body, yet the answer still carries its tag, nosniff and
  // the security policy.
  EXPECT_EQ(same->status, 304);
  EXPECT_EQ(same->body, "");
  EXPECT_EQ(same->get_header_value("ETag"), tag);
  EXPECT_EQ(same->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_FALSE(same->get_header_value("Content-Security-Policy").empty());
  // The validator opens nothing that the cookie does not.
  EXPECT_EQ(cli.Get("/menu/css/app.css", {{"If-None-Match", tag}})->status, 403);
  // Another file's validator is not this file's.
  menu.Write("Menu/css/other.css", "p{}");
  const std::string otherTag = cli.Get("/menu/css/other.css", WithCookie())->get_header_value("ETag");
  EXPECT_NE(otherTag, tag);
  // The validator is per file: other.css's tag does not match app.css, which is sent in full.
  EXPECT_EQ(cli.Get("/menu/css/app.css", WithCookie({{"If-None-Match", otherTag}}))->status, 200);

  // The display settings rewrite a style sheet while the program runs: the
  // next request gets the new text under a new validator.
  menu.Write("Menu/css/app.css", "body{color:red}");
  auto changed = cli.Get("/menu/css/app.css", WithCookie({{"If-None-Match", tag}}));
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "body{color:red}");
  // After the rewrite the old tag no longer matches, so the new text comes with a new tag.
  EXPECT_NE(changed->get_header_value("ETag"), tag);

  // Built pages and answers of operations are never kept.
  const std::string url = PageStore().Add("<html><head></head></html>");
  auto built = cli.Get(url, WithCookie());
  // Built pages and operation answers are sent with no-store and no ETag, so they are never
  // revalidated.
  EXPECT_EQ(built->get_header_value("Cache-Control"), "no-store");
  EXPECT_FALSE(built->has_header("ETag"));
  EXPECT_EQ(cli.Post("/api/echo", WithCookie(), "{}", "application/json")->get_header_value("Cache-Control"),
            "no-store");
}

TEST_F(LiveServer, AWaitCanBeCancelledFromTheProgressWindowAndByTheStop) {
  // The operation opens a cancellable progress window and polls ProgressCancelled every 5 ms until
  // it is told to stop.
  reg.Add("wait", [](TApiContext&) {
    TCancellableProgress cancellable;
    ShowProgress(0, 1, "正在发送错误反馈...");
    while (!ProgressCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ShowProgress(1, 1, "");
    return json{{"cancelled", true}};
  });
  // This polls /api/progress until "cancelable" is true, so a cancel is sent only once the
  // operation is really waiting.
  const auto waitCancellable = [&] {
    for (;;) {
      auto p = Client().Get("/api/progress", WithCookie());
      if (p && json::parse(p->body).value("cancelable", false)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  // A cancel with no cancellable wait open answers cancelled false.
  EXPECT_EQ(json::parse(Client().Post("/api/progress.cancel", WithCookie(), "{}", "application/json")->body),
            json({{"cancelled", false}}));  // nothing to cancel yet
  auto op = std::async(std::launch::async,
                       [&] { return Client().Post("/api/wait", WithCookie(), "{}", "application/json")->body; });
  waitCancellable();
  // A cancel from a foreign Origin is refused with 403 and leaves the wait running, so the next
  // cancel still finds it.
  EXPECT_EQ(Client()
                .Post("/api/progress.cancel", WithCookie({{"Origin", "http://evil.example"}}), "{}", "application/json")
                ->status,
            403);
  EXPECT_EQ(json::parse(Client().Post("/api/progress.cancel", WithCookie(), "{}", "application/json")->body),
            json({{"cancelled", true}}));
  EXPECT_EQ(json::parse(op.get())["result"]["cancelled"], true);

  // The stop does not wait for the site either.
  auto again =
      std::async(std::launch::async, [&] { Client().Post("/api/wait", WithCookie(), "{}", "application/json"); });
  waitCancellable();
  // Stop is called while the handler is still polling. again.get() must then return, so the stop
  // ends the wait instead of hanging on it.
  server->Stop();
  again.get();
}

TEST_F(LiveServer, BankTextsGetTighterPoliciesThanTheProgramsViews) {
  auto cli = Client();
  const std::string port = std::to_string(server->Port());
  const auto policy = [&](const std::string& path) {
    auto r = cli.Get(path, WithCookie());
    EXPECT_EQ(r->status, 200) << path;
    // Exactly one policy header is expected, so two policies cannot be sent together.
    EXPECT_EQ(r->get_header_value_count("Content-Security-Policy"), 1u) << path;
    return r->get_header_value("Content-Security-Policy");
  };
  // Nothing may frame the program's window.
  EXPECT_NE(policy("/").find("frame-ancestors 'none'"), std::string::npos);
  // A built page runs the frame and test page scripts, never a view, and
  // holds no frame.
  const std::string page = policy(PageStore().Add("<p>题</p>"));
  // A built page names frame.js and testpage.js one by one, rather than the whole /menu/js/ folder
  // that the views get.
  EXPECT_NE(page.find("script-src http://127.0.0.1:" + port + "/menu/js/frame.js http://127.0.0.1:" + port +
                      "/menu/js/testpage.js http://localhost:" + port + "/menu/js/frame.js"),
            std::string::npos);
  EXPECT_EQ(page.find("/menu/js/;"), std::string::npos);
  EXPECT_NE(page.find("frame-src 'none'"), std::string::npos);
  // A document runs nothing at all, wherever it is opened.
  const std::string docURL = PageStore().AddDocument("<p>资料</p><script>x()</script>");
  // A document comes from AddDocument at a /doc/ address. It is sent exactly as stored, with its
  // own policy that allows no script, frame or form and a sandbox without allow-scripts.
  auto doc = cli.Get(docURL, WithCookie());
  EXPECT_EQ(doc->body, "<p>资料</p><script>x()</script>");  // no frame script put in
  EXPECT_EQ(doc->get_header_value("Content-Security-Policy"), DocumentSecurityPolicy());
  for (const char* directive :
       {"script-src 'none'", "frame-src 'none'", "form-action 'none'", "sandbox allow-same-origin"})
    EXPECT_NE(DocumentSecurityPolicy().find(directive), std::string::npos) << directive;
  EXPECT_EQ(std::string(DocumentSandbox).find("allow-scripts"), std::string::npos);
  // A document's address is not a page's, nor the other way round.
  EXPECT_EQ(cli.Get("/page/" + docURL.substr(5), WithCookie())->status, 404);
  EXPECT_EQ(cli.Get("/doc/" + PageStore().Add("<p/>").substr(6), WithCookie())->status, 404);
}

TEST_F(LiveServer, OperationsTakeJsonFromOurOwnOriginOnly) {
  auto cli = Client();
  auto r = cli.Post("/api/echo", WithCookie(), R"({"x":"好"})", "application/json");
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body)["result"]["got"], "好");
  // Without the cookie, an operation is refused with 403.
  EXPECT_EQ(cli.Post("/api/echo", R"({"x":"1"})", "application/json")->status, 403);
  // A form body is refused with 415 even with the cookie: only JSON is taken.
  EXPECT_EQ(cli.Post("/api/echo", WithCookie(), "x=1", "application/x-www-form-urlencoded")->status, 415);
  EXPECT_EQ(cli.Post("/api/echo", WithCookie({{"Origin", "http://evil.example"}}), R"({"x":"1"})", "application/json")
                ->status,
            403);
  const std::string own = "http://127.0.0.1:" + std::to_string(server->Port());
  // The server's own origin is accepted, while a foreign Origin header gets 403.
  EXPECT_EQ(cli.Post("/api/echo", WithCookie({{"Origin", own}}), R"({"x":"1"})", "application/json")->status, 200);
  EXPECT_EQ(cli.Post("/api/none", WithCookie(), "{}", "application/json")->status, 404);
  EXPECT_EQ(stops.load(), 0);
  // The "stop" operation calls RequestStop, which must reach the callback set with
  // SetOnStopRequested exactly once.
  EXPECT_EQ(cli.Post("/api/stop", WithCookie(), "{}", "application/json")->status, 200);
  EXPECT_EQ(stops.load(), 1);
}

TEST_F(LiveServer, ProgressOfARunningOperationCanBeReadWhileItRuns) {
  std::promise<void> stepShown, mayFinish;
  std::shared_future<void> finish = mayFinish.get_future().share();
  // The handler shows step 3 of 10 and then blocks until mayFinish, so the progress is read while
  // the operation is still running.
  reg.Add("long", [&](TApiContext&) {
    ShowProgress(3, 10, "正在导出...");
    stepShown.set_value();
    finish.wait();  // holds the operation lock like a long loop would
    return json::object();
  });
  std::thread op([&] { Client().Post("/api/long", WithCookie(), "{}", "application/json"); });
  stepShown.get_future().wait();
  // This read goes over a new connection while the operation holds its lock, so reading progress
  // must not wait for that lock.
  auto r = Client().Get("/api/progress", WithCookie());
  mayFinish.set_value();
  op.join();
  ASSERT_TRUE(r);
  EXPECT_EQ(json::parse(r->body),
            json({{"visible", true}, {"position", 3}, {"max", 10}, {"caption", "正在导出..."}, {"cancelable", false}}));
  // Once the operation has returned, the progress is no longer visible.
  EXPECT_EQ(json::parse(Client().Get("/api/progress", WithCookie())->body)["visible"], false);
}

TEST_F(LiveServer, WindowsReportThemselvesBesideARunningOperation) {
  std::vector<std::pair<std::string, std::string>> events;
  std::mutex m;
  server->SetOnWindowEvent([&](const std::string& e, const std::string& id) {
    std::lock_guard<std::mutex> lock(m);
    events.emplace_back(e, id);
  });
  // An operation holds the lock all the while: heartbeats must not wait for it.
  std::promise<void> running, mayFinish;
  // The handler blocks until released, so the window posts arrive while an operation is running.
  reg.Add("hold", [&](TApiContext&) {
    running.set_value();
    mayFinish.get_future().wait();
    return json::object();
  });
  std::thread op([&] { Client().Post("/api/hold", WithCookie(), "{}", "application/json"); });
  running.get_future().wait();

  auto cli = Client();
  // A valid beat or bye gets 204 and reaches the window-event callback in the order sent.
  EXPECT_EQ(cli.Post("/api/window", WithCookie(), R"({"id":"a1","event":"beat"})", "application/json")->status, 204);
  EXPECT_EQ(cli.Post("/api/window", WithCookie(), R"({"id":"a1","event":"bye"})", "application/json")->status, 204);
  // A body that is empty, an array, has no event, names an unknown event or has a numeric id gets
  // 400.
  for (const char* bad : {"", "[]", R"({"id":"a1"})", R"({"id":"a1","event":"quit"})", R"({"id":5,"event":"beat"})"})
    EXPECT_EQ(cli.Post("/api/window", WithCookie(), bad, "application/json")->status, 400) << bad;
  // Posts without the cookie or from a foreign origin get 403 and never reach the callback: only
  // the two valid events are recorded.
  EXPECT_EQ(cli.Post("/api/window", R"({"id":"x","event":"bye"})", "application/json")->status, 403);
  EXPECT_EQ(cli.Post("/api/window", WithCookie({{"Origin", "http://evil.example"}}), R"({"id":"x","event":"bye"})",
                     "application/json")
                ->status,
            403);
  mayFinish.set_value();
  op.join();
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"beat", "a1"}, {"bye", "a1"}}));
}

TEST(WebServer, AFallbackPageTakesThePlaceOfTheMainWindow) {
  TMenuFolder menu;
  TApiRegistry reg;
  // The Menu path does not exist, so the main window cannot be served from files.
  TWebServer server(reg, menu.Menu() + "missing/");
  std::atomic<int> served{0};
  // The fallback HTML is served at "/" only to a request that carries the cookie, and the callback
  // runs once for each page actually served.
  server.SetFallbackPage("<h1>无法启动</h1>", [&] { ++served; });
  ASSERT_TRUE(server.Start(0));
  httplib::Client cli("127.0.0.1", server.Port());
  auto r = cli.Get("/", {{"Cookie", server.CookieName() + "=" + server.Secret()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "<h1>无法启动</h1>");
  EXPECT_EQ(served.load(), 1);
  // Without the cookie, "/" is still refused and the callback count stays at 1.
  EXPECT_EQ(cli.Get("/")->status, 403);  // still only for the program's own window
  EXPECT_EQ(served.load(), 1);
  server.Stop();
}

TEST(StartupFaultPage, NamesTheFaultTheFolderAndTheCauseAsText) {
  TStartupReport r;
  r.Fault = TStartupFault::NoPages;
  r.FaultMessage = "页面文件夹无法使用";
  r.File = "/home/<b>&x/Menu/";
  r.Cause = "无法读取 \"Main.html\"";
  // The folder and cause must come out as escaped text, with <, >, & and " written as entities.
  const std::string page = StartupFaultPage(r);
  EXPECT_NE(page.find("<p id=\"faultMessage\">页面文件夹无法使用</p>"), std::string::npos);
  EXPECT_NE(page.find(">/home/&lt;b&gt;&amp;x/Menu/</td>"), std::string::npos);
  EXPECT_NE(page.find(">无法读取 &quot;Main.html&quot;</td>"), std::string::npos);
  // The fault page contains no script element at all.
  EXPECT_EQ(page.find("<script"), std::string::npos);
}
