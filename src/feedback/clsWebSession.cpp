// clsWebSession: fetching the publisher's pages as a browser does, with
// cpp-httplib: redirects followed, cookies kept per host, one deadline for
// the whole wait, and a wait the learner can cancel.
#include "feedback/clsWebSession.h"

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "feedback/clsWebAddress.h"
#include "shell/prg.h"
#include "shell/ufrmProgress.h"

namespace {

// Bytes of a target that cannot go on a request line as they are.
std::string EscapeTarget(const std::string& Target) {
  // Other bytes, "%" included, pass unchanged, so "/a b" becomes "/a%20b" while "/a%20b" stays as
  // it is; with set_url_encode(false) below the target is escaped only here.
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : Target) {
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

// At most 10 requests; each hop parses URL afresh, opens a new client for its origin and spends
// only what is left before the member Deadline, which must be set beforehand.
bool TWebSession::Fetch(std::string Method, std::string URL, std::string Body, std::string ContentType,
                        const std::string& Referer, TWebAnswer& Answer, std::string& Why) {
  using namespace std::chrono;
  for (int hop = 0; hop < 10; ++hop) {
    const TWebURL u = ParseWebURL(URL);
    if (!u.Ok) {
      Why = "不是http地址：" + URL;
      return false;
    }
    // The time left is split into seconds and microseconds for each timeout: 2.5 s left gives (2,
    // 500000).
    const auto left = duration_cast<microseconds>(Deadline - steady_clock::now()).count();
    if (left <= 0) {
      TimedOut = true;
      Why = "等待页面超时";
      return false;
    }
    httplib::Client cli(u.Origin());
    cli.set_url_encode(false);
    // Redirects are followed by the loop itself, so cookies from every hop are kept and each
    // Location is resolved against the address that sent it.
    cli.set_follow_location(false);
    cli.set_connection_timeout(left / 1000000, left % 1000000);
    cli.set_read_timeout(left / 1000000, left % 1000000);
    cli.set_write_timeout(left / 1000000, left % 1000000);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    cli.enable_server_certificate_verification(true);
#endif
    httplib::Headers headers = {
        {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) Lorvane"},
        {"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"},
        {"Accept-Language", "zh-CN,zh;q=0.9"},
    };
    if (!Referer.empty()) headers.emplace("Referer", Referer);
    // Cookies are chosen by host alone, not by path or port.
    const std::string cookie = CookieHeader(u.Host);
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    const std::string target = EscapeTarget(u.Target);
    // Any Method other than "POST" is sent as GET.
    httplib::Result res = Method == "POST" ? cli.Post(target.c_str(), headers, Body, ContentType.c_str())
                                           : cli.Get(target.c_str(), headers);
    if (!res) {
      // A failure within 20 ms of the deadline is reported as the deadline having run out, not as
      // a connection error.
      TimedOut = steady_clock::now() + milliseconds(20) >= Deadline;
      Why = TimedOut ? "等待页面超时" : "无法连接：" + httplib::to_string(res.error());
      return false;
    }
    for (const auto& [k, v] : res->headers)
      if (SameText(k, "Set-Cookie")) KeepCookie(u.Host, v);
    const int status = res->status;
    const std::string location = res->get_header_value("Location");
    // A redirect status without Location is returned as the answer.
    if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && !location.empty()) {
      const std::string next = ResolveWebURL(u.ToString(), location);
      if (next.empty()) {
        Why = "转向的地址不是http地址：" + location;
        return false;
      }
      // 301, 302 and 303 continue as a GET without body; 307 and 308 resend the same method and
      // body.
      if (status != 307 && status != 308) {
        Method = "GET";
        Body.clear();
        ContentType.clear();
      }
      URL = next;
      continue;
    }
    Answer.Status = status;
    // Answer.URL is the final address after redirects, against which the page's links resolve.
    Answer.URL = u.ToString();
    Answer.ContentType = res->get_header_value("Content-Type");
    Answer.Body = res->body;
    return true;
  }
  Why = "转向次数过多";
  return false;
}

// Only the name=value before the first ";" is kept, and attributes such as Path or Expires are
// ignored; "sid=42; Path=/" stores sid as 42 under the lower-cased host, replacing any earlier
// sid, and a pair with no name or no "=" is dropped.
void TWebSession::KeepCookie(const std::string& Host, const std::string& SetCookie) {
  const std::string pair = Trim(SetCookie.substr(0, SetCookie.find(';')));
  const size_t eq = pair.find('=');
  if (eq == std::string::npos || eq == 0) return;
  cookies_[LowerCase(Host)][Trim(pair.substr(0, eq))] = Trim(pair.substr(eq + 1));
}

std::string TWebSession::CookieHeader(const std::string& Host) const {
  auto it = cookies_.find(LowerCase(Host));
  if (it == cookies_.end()) return "";
  std::string out;
  for (const auto& [k, v] : it->second) out += (out.empty() ? "" : "; ") + k + "=" + v;
  return out;
}

// One fetch of a session on a thread of its own, so that the wait for it
// ends at once when the learner cancels (Cancelled is then set): the
// abandoned fetch ends by its own deadline and holds all it uses.
bool FetchUnlessCancelled(const std::shared_ptr<TWebSession>& Session, const std::string& Method,
                          const std::string& URL, const std::string& Body, const std::string& ContentType,
                          const std::string& Referer, TWebAnswer& Answer, std::string& Why, bool& Cancelled) {
  // Held by both threads through a shared_ptr, so the detached fetch can still write its result
  // after the caller has returned on a cancel.
  struct TShared {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, ok = false;
    TWebAnswer answer;
    std::string why;
  };
  auto shared = std::make_shared<TShared>();
  // Checked before the thread starts, so no request goes out after a cancel.
  if (ProgressCancelled()) {
    Cancelled = true;
    Why = "已取消";
    return false;
  }
  // Everything is captured by value; the copy of Session keeps the session alive until the
  // abandoned fetch ends.
  std::thread([Session, shared, Method, URL, Body, ContentType, Referer] {
    TWebAnswer answer;
    std::string why;
    const bool ok = Session->Fetch(Method, URL, Body, ContentType, Referer, answer, why);
    std::lock_guard<std::mutex> lock(shared->m);
    shared->ok = ok;
    shared->answer = std::move(answer);
    shared->why = std::move(why);
    shared->done = true;
    shared->cv.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(shared->m);
  while (!shared->done) {
    if (ProgressCancelled()) {
      Cancelled = true;
      Why = "已取消";
      return false;
    }
    // The wait wakes every 50 ms even without a notify, so a cancel is noticed within about that
    // time.
    shared->cv.wait_for(lock, std::chrono::milliseconds(50));
  }
  // Answer is written only when the fetch finished; after a cancel it is left as it was.
  Answer = std::move(shared->answer);
  Why = std::move(shared->why);
  return shared->ok;
}
