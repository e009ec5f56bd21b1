// clsWebServer: request guards, static files, built pages and operations.
#include "browser/clsWebServer.h"

#include <cassert>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <httplib.h>

#include "browser/clsLoopbackServer.h"
#include "browser/clsPageStore.h"
#include "shell/clsGlobe.h"
#include "shell/clsHtmlText.h"
#include "shell/prg.h"
#include "shell/ufrmMain.h"
#include "shell/ufrmProgress.h"
#include "testbuild/PageURL.h"

using json = nlohmann::json;

namespace {

// The path of a UTF-8 name, whatever the system's own encoding of names.
std::filesystem::path U8(const std::string& Name) {
  return std::filesystem::path(std::u8string(Name.begin(), Name.end()));
}

// The absolute name with every link and ".." resolved, "/" between its
// parts; "" when it does not exist.
std::string Canonical(const std::string& Path) {
  std::error_code ec;
  const std::u8string name = std::filesystem::canonical(U8(Path), ec).generic_u8string();
  return ec ? std::string() : std::string(name.begin(), name.end());
}

bool ConstantTimeEquals(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < A.size(); ++i) diff |= static_cast<unsigned char>(A[i] ^ B[i]);
  return diff == 0;
}

// The value of cookie Name in a Cookie header, "" when absent.
std::string CookieValue(const std::string& Header, const std::string& Name) {
  size_t pos = 0;
  while (pos < Header.size()) {
    size_t end = Header.find(';', pos);
    if (end == std::string::npos) end = Header.size();
    std::string part = Trim(Header.substr(pos, end - pos));
    size_t eq = part.find('=');
    if (eq != std::string::npos && part.substr(0, eq) == Name) return part.substr(eq + 1);
    pos = end + 1;
  }
  return std::string();
}

void SendBody(httplib::Response& Res, std::string Body, const char* Type) {
  // Loopback has no bandwidth to save: compressing only delays the answer
  // (brotli at its best ratio takes seconds on a large page). The library
  // compresses a plain body whenever the browser accepts it, but never a body
  // given with its length up front.
  auto body = std::make_shared<const std::string>(std::move(Body));
  Res.set_content_provider(body->size(), Type, [body](size_t Offset, size_t Length, httplib::DataSink& Sink) {
    return Sink.write(body->data() + Offset, Length);
  });
}

void SendJson(httplib::Response& Res, int Status, const json& Body) {
  Res.status = Status;
  Res.set_header("Cache-Control", "no-store");
  SendBody(Res, Body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

// How long the server itself worked on an answer, for the browser's own
// timing of the request (latency reports read it there).
class TServerTiming {
 public:
  void Set(httplib::Response& Res) const {
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start_;
    char value[48];
    std::snprintf(value, sizeof value, "app;dur=%.1f", ms.count());
    Res.set_header("Server-Timing", value);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Only the program's own pages send requests from our origin.
bool FromOwnOrigin(const httplib::Request& Req, int Port) {
  const std::string origin = Req.get_header_value("Origin");
  return origin.empty() || origin == "http://127.0.0.1:" + std::to_string(Port) ||
         origin == "http://localhost:" + std::to_string(Port);
}

void Refuse(httplib::Response& Res, int Status, const char* Text) {
  Res.status = Status;
  SendBody(Res, Text, "text/plain; charset=utf-8");
}

// A request that has not shown the secret: refused, and its connection
// closed after the answer, so it keeps no slot and no body of it is read.
void RefuseStranger(httplib::Response& Res) {
  Refuse(Res, 403, "拒绝访问");
  Res.set_header("Connection", "close");
  TLoopbackServer::CloseCurrentConnectionAfterAnswer();
}

// The state of a file of Menu/ that changes whenever its bytes may have:
// another file put in its place, a write, a touch (its size and its time
// of change to the system's finest step), and never the same for two files
// (its name is in it). "" when the file cannot be read.
std::string FileETag(const std::string& File) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(U8(File), ec);
  if (ec) return std::string();
  const auto changed = std::filesystem::last_write_time(U8(File), ec);
  if (ec) return std::string();
  char tag[96];
  std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx\"", static_cast<unsigned long long>(std::hash<std::string>{}(File)),
                static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(changed.time_since_epoch().count()));
  return tag;
}

}  // namespace

std::string ResolveMenuFile(const std::string& MenuPath, const std::string& RelPath) {
  if (RelPath.empty() || RelPath.front() == '/') return std::string();
  if (RelPath.find('\0') != std::string::npos || RelPath.find('\\') != std::string::npos) return std::string();
  size_t pos = 0;
  while (pos <= RelPath.size()) {
    size_t end = RelPath.find('/', pos);
    if (end == std::string::npos) end = RelPath.size();
    std::string seg = RelPath.substr(pos, end - pos);
    if (seg.empty() || seg == "." || seg == "..") return std::string();
    pos = end + 1;
  }
  const std::string root = Canonical(MenuPath);
  if (root.empty()) return std::string();
  const std::string file = Canonical(IncludeTrailingPathDelimiter(MenuPath) + RelPath);
  // The canonical path settles symbolic links: whatever the request named,
  // only a file really inside Menu/ is served.
  if (file.empty() || file.compare(0, root.size() + 1, root + "/") != 0) return std::string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(U8(file), ec)) return std::string();
  return file;
}

bool IsHelpPage(const std::string& RelPath) {
  const std::string path = LowerCase(RelPath);
  return path.rfind("help/", 0) == 0 && path.size() > 10 && path.compare(path.size() - 5, 5, ".html") == 0;
}

bool ETagMatches(const std::string& IfNoneMatch, const std::string& ETag) {
  if (ETag.empty()) return false;
  size_t pos = 0;
  while (pos < IfNoneMatch.size()) {
    size_t end = IfNoneMatch.find(',', pos);
    if (end == std::string::npos) end = IfNoneMatch.size();
    std::string tag = Trim(IfNoneMatch.substr(pos, end - pos));
    if (tag == "*") return true;
    // If-None-Match compares weakly: a W/ in front does not matter.
    if (tag.rfind("W/", 0) == 0) tag.erase(0, 2);
    if (tag == ETag) return true;
    pos = end + 1;
  }
  return false;
}

bool IsLoopbackHost(const std::string& Host, int Port) {
  const std::string port = ":" + std::to_string(Port);
  return Host == "127.0.0.1" + port || LowerCase(Host) == "localhost" + port;
}

std::string ContentSecurityPolicy(int Port, const std::string& MenuURL) {
  const std::string p = std::to_string(Port);
  const std::string scripts = "http://127.0.0.1:" + p + MenuURL + "js/ http://localhost:" + p + MenuURL + "js/";
  return "default-src 'none'; script-src " + scripts +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self'; "
         "connect-src 'self'; frame-src 'self'; frame-ancestors 'self'; form-action 'self'; "
         "base-uri 'none'; object-src 'none'";
}

namespace {

// The policy of every answer with one directive replaced.
std::string WithDirective(const std::string& Policy, const std::string& Name, const std::string& Value) {
  const size_t at = Policy.find(Name + " ");
  assert(at != std::string::npos && "clsWebServer: the policy lacks a directive to replace");
  const size_t end = Policy.find(';', at);
  return Policy.substr(0, at) + Name + " " + Value + (end == std::string::npos ? "" : Policy.substr(end));
}

void SetPolicy(httplib::Response& Res, const std::string& Policy) {
  Res.headers.erase("Content-Security-Policy");
  Res.set_header("Content-Security-Policy", Policy);
}

}  // namespace

std::string MainWindowSecurityPolicy(int Port, const std::string& MenuURL) {
  return WithDirective(ContentSecurityPolicy(Port, MenuURL), "frame-ancestors", "'none'");
}

std::string PageSecurityPolicy(int Port, const std::string& MenuURL) {
  std::string scripts;
  for (const char* host : {"http://127.0.0.1:", "http://localhost:"})
    for (const char* file : {"js/frame.js", "js/testpage.js"})
      scripts += (scripts.empty() ? "" : " ") + std::string(host) + std::to_string(Port) + MenuURL + file;
  return WithDirective(WithDirective(ContentSecurityPolicy(Port, MenuURL), "script-src", scripts), "frame-src",
                       "'none'");
}

std::string DocumentSecurityPolicy() {
  return std::string(
             "default-src 'none'; script-src 'none'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
             "font-src 'self'; frame-src 'none'; child-src 'none'; object-src 'none'; form-action 'none'; "
             "base-uri 'none'; frame-ancestors 'self'; sandbox ") +
         DocumentSandbox;
}

std::string MimeTypeOf(const std::string& FileName) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".bmp", "image/bmp"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"},
  };
  const std::string lower = LowerCase(FileName);
  for (const auto& [ext, type] : types) {
    const std::string e = ext;
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return type;
  }
  return "application/octet-stream";
}

struct TWebServer::TImpl {
  TLoopbackServer svr;
  TFormStore forms;
};

TWebServer::TWebServer(const TApiRegistry& Registry, std::string MenuPath)
    : impl_(std::make_unique<TImpl>()), registry_(Registry), menuPath_(std::move(MenuPath)) {
  secret_ = RandomToken(16);
}

TWebServer::~TWebServer() { Stop(); }

std::string TWebServer::Address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/?key=" + secret_; }

std::string TWebServer::NewStartAddress() {
  std::lock_guard<std::mutex> lock(startMutex_);
  startKey_ = RandomToken(16);
  return "http://127.0.0.1:" + std::to_string(port_) + "/?key=" + startKey_;
}

bool TWebServer::TakeStartKey(const std::string& Key) {
  std::lock_guard<std::mutex> lock(startMutex_);
  if (startKey_.empty() || !ConstantTimeEquals(Key, startKey_)) return false;
  startKey_.clear();
  return true;
}

bool TWebServer::Start(int Port) {
  assert(!thread_.joinable() && "clsWebServer: started twice");
  TLoopbackServer& svr = impl_->svr;
  const std::string menuURL = GetMenuURL();

  // An idle connection of the browser would otherwise hold a worker — and
  // the shutdown — for the default five seconds.
  svr.set_keep_alive_timeout(1);
  svr.set_payload_max_length(64u << 20);

  svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Content-Security-Policy", ContentSecurityPolicy(port_, GetMenuURL()));
    // Another site can point a name at 127.0.0.1; only our own names pass.
    if (!IsLoopbackHost(req.get_header_value("Host"), port_)) {
      RefuseStranger(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_param("key")) {
      // The secret (the learner's address) or the window's start key, which
      // opens once.
      const std::string key = req.get_param_value("key");
      if (!ConstantTimeEquals(key, secret_) && !TakeStartKey(key)) {
        RefuseStranger(res);
        return httplib::Server::HandlerResponse::Handled;
      }
      TLoopbackServer::TrustCurrentConnection();
      // The key leaves the address bar at once and the secret lives on as a
      // cookie named with the port: never sent with a request another site
      // starts, never readable by a script. A browser sends it to every port
      // of 127.0.0.1 all the same, which is why other users' connections are
      // refused before they are read (clsLoopbackServer).
      res.set_header("Set-Cookie", cookieName_ + "=" + secret_ + "; Path=/; HttpOnly; SameSite=Strict");
      res.set_redirect(req.path.empty() ? "/" : req.path);
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!ConstantTimeEquals(CookieValue(req.get_header_value("Cookie"), cookieName_), secret_)) {
      RefuseStranger(res);
      return httplib::Server::HandlerResponse::Handled;
    }
    TLoopbackServer::TrustCurrentConnection();
    return httplib::Server::HandlerResponse::Unhandled;
  });

  svr.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    if (!fallbackPage_.empty()) {
      SetPolicy(res, MainWindowSecurityPolicy(port_, GetMenuURL()));
      res.set_header("Cache-Control", "no-store");
      SendBody(res, fallbackPage_, "text/html; charset=utf-8");
      if (onFallbackServed_) onFallbackServed_();
      return;
    }
    const std::string menu = GetMenuURL();
    SetPolicy(res, MainWindowSecurityPolicy(port_, menu));
    // A bank without application information still gives the window a name.
    const std::string title = Globe && !Globe->Title().empty() ? Globe->Title() : std::string("知行题苑");
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>" +
        HtmlText(title) +
        "</title>"
        "<link rel=\"icon\" href=\"" +
        menu +
        "img/logo.svg\">"
        "<link rel=\"stylesheet\" href=\"" +
        menu +
        "css/app.css\">"
        "<script type=\"module\" src=\"" +
        menu + "js/views/TfrmMain.js\"></script>";
    // The main view's whole module graph is fetched beside the view instead
    // of level by level as each import is found: the menu is asked for as
    // soon as the view runs.
    for (const char* module : {"js/host.js", "js/alive.js", "js/views/common/look.js", "js/views/common/stylesheet.js",
                               "js/views/StartupFault.js"})
      page += "<link rel=\"modulepreload\" href=\"" + menu + module + "\">";
    page += "</head><body class=\"lv-window\"></body></html>\n";
    res.set_header("Cache-Control", "no-store");
    SendBody(res, std::move(page), "text/html; charset=utf-8");
  });

  svr.Get(menuURL + "(.*)", [this](const httplib::Request& req, httplib::Response& res) {
    const TServerTiming timing;
    const std::string file = ResolveMenuFile(menuPath_, req.matches[1]);
    if (file.empty()) return Refuse(res, 404, "没有这个文件");
    if (IsHelpPage(req.matches[1])) {
      std::ifstream f(U8(file), std::ios::binary);
      if (!f) return Refuse(res, 404, "没有这个文件");
      std::string page((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      // The name and version of the bank in use, which another bank changes.
      page = FillHelpPage(page, Globe ? Globe->Title() : std::string(), Globe ? Globe->AppInfo.AppVersion : "");
      res.set_header("Cache-Control", "no-store");
      SendBody(res, std::move(page), "text/html; charset=utf-8");
      return timing.Set(res);
    }
    // The validator is taken before the file is read, so a file changed
    // meanwhile is sent under an older one and fetched again next time,
    // never kept under the new one with the old bytes.
    const std::string tag = FileETag(file);
    if (tag.empty()) return Refuse(res, 404, "没有这个文件");
    std::ifstream f(U8(file), std::ios::binary);
    if (!f) return Refuse(res, 404, "没有这个文件");
    // Files of Menu/ may change while the program runs (the display settings
    // rewrite css/main.css), so the browser keeps them but asks each time;
    // an unchanged file then costs a 304 without a body.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", tag);
    if (ETagMatches(req.get_header_value("If-None-Match"), tag)) {
      res.status = 304;
      return timing.Set(res);
    }
    std::string data;
    char buf[65536];
    while (f.read(buf, sizeof buf) || f.gcount() > 0) data.append(buf, static_cast<size_t>(f.gcount()));
    SendBody(res, std::move(data), MimeTypeOf(file).c_str());
    timing.Set(res);
  });

  svr.Get(R"(/page/([0-9a-f]{32}))", [this](const httplib::Request& req, httplib::Response& res) {
    const TServerTiming timing;
    auto page = PageStore().Get(req.matches[1]);
    if (!page) return Refuse(res, 404, "页面已经过期");
    SetPolicy(res, PageSecurityPolicy(port_, GetMenuURL()));
    // A page holds the bank's questions: it stays out of the browser's disk
    // cache. Each address is loaded once into its frame anyway.
    res.set_header("Cache-Control", "no-store");
    SendBody(res, InjectFrameScript(*page, GetMenuURL() + "js/frame.js"), "text/html; charset=utf-8");
    timing.Set(res);
  });

  // A document from the bank goes out as it is: no frame script, no script
  // at all, whatever it holds.
  svr.Get(R"(/doc/([0-9a-f]{32}))", [](const httplib::Request& req, httplib::Response& res) {
    const TServerTiming timing;
    auto page = PageStore().GetDocument(req.matches[1]);
    if (!page) return Refuse(res, 404, "页面已经过期");
    SetPolicy(res, DocumentSecurityPolicy());
    res.set_header("Cache-Control", "no-store");
    SendBody(res, *page, "text/html; charset=utf-8");
    timing.Set(res);
  });

  svr.Get("/api/progress", [](const httplib::Request&, httplib::Response& res) {
    // Read beside the running operation, never under its lock: this is how
    // the view follows a long operation.
    TProgressState p = ProgressState();
    SendJson(res, 200,
             {{"visible", p.Visible},
              {"position", p.Position},
              {"max", p.Max},
              {"caption", p.Caption},
              {"cancelable", p.Cancelable && !p.Cancelled}});
  });

  // "取消" of the progress window: beside the running operation too, which
  // is the one to be cancelled.
  svr.Post("/api/progress.cancel", [this](const httplib::Request& req, httplib::Response& res) {
    if (!FromOwnOrigin(req, port_)) return SendJson(res, 403, {{"error", "拒绝访问"}});
    SendJson(res, 200, {{"cancelled", CancelProgress()}});
  });

  // Heartbeats and goodbyes of the windows: never behind the operation lock,
  // so a long operation does not make an open window look closed.
  svr.Post("/api/window", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    if (!origin.empty() && origin != "http://127.0.0.1:" + std::to_string(port_) &&
        origin != "http://localhost:" + std::to_string(port_))
      return SendJson(res, 403, {{"error", "拒绝访问"}});
    const json body = json::parse(req.body, nullptr, false);
    const bool ok = body.is_object() && body.contains("id") && body["id"].is_string() &&
                    body["id"].get_ref<const std::string&>().size() <= 64 && body.contains("event") &&
                    (body["event"] == "beat" || body["event"] == "bye");
    if (!ok) return SendJson(res, 400, {{"error", "请求的内容不正确"}});
    if (onWindow_) onWindow_(body["event"].get<std::string>(), body["id"].get<std::string>());
    res.status = 204;
  });

  svr.Post(R"(/api/([A-Za-z0-9_.]+))", [this](const httplib::Request& req, httplib::Response& res) {
    if (!FromOwnOrigin(req, port_)) return SendJson(res, 403, {{"error", "拒绝访问"}});
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0)
      return SendJson(res, 415, {{"error", "请求必须是JSON"}});
    const TServerTiming timing;
    TApiReply reply = RunApiOperation(registry_, impl_->forms, req.matches[1], req.body);
    SendJson(res, reply.Status, reply.Body);
    timing.Set(res);
    if (reply.StopRequested && onStop_) onStop_();
  });

  if (Port == 0) {
    port_ = svr.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
  } else {
    if (!svr.bind_to_port("127.0.0.1", Port)) return false;
    port_ = Port;
  }
  cookieName_ = "lorvane_" + std::to_string(port_);
  AllowProgress();
  thread_ = std::thread([this] { impl_->svr.Run(); });
  return true;
}

void TWebServer::Stop() {
  if (!thread_.joinable()) return;
  // An operation waiting on a web site gives up at once.
  CancelAllProgress();
  impl_->svr.Stop();
  thread_.join();
}
