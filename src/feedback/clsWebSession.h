// clsWebSession: fetching the publisher's pages as a browser does:
// redirects followed (at most ten), cookies kept per host, one deadline for
// the whole wait, and a wait the learner can cancel.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

/// What a fetch brought back, after its redirects.
struct TWebAnswer {
  int Status = 0;
  std::string URL;  // where the page finally came from
  std::string ContentType;
  std::string Body;
};

/// One browsing session: the cookies the site sets, and the time left.
class TWebSession {
 public:
  std::chrono::steady_clock::time_point Deadline;
  bool TimedOut = false;  // the last fetch failed because the deadline passed

  /// Every later fetch must end within Ms from now.
  void StartWait(int Ms) { Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms); }

  /// Fetches URL (GET, or POST with Body of ContentType), following
  /// redirects (a 301/302/303 turns a POST into a GET). True with Answer for
  /// any final status; false with Why (in Chinese, for a developer) when the
  /// address is not http(s), nothing answers, the deadline passes or there
  /// are too many redirects. Never throws for network faults.
  bool Fetch(std::string Method, std::string URL, std::string Body, std::string ContentType, const std::string& Referer,
             TWebAnswer& Answer, std::string& Why);

 private:
  // host (lower case) -> cookie name -> value
  std::map<std::string, std::map<std::string, std::string>> cookies_;

  void KeepCookie(const std::string& Host, const std::string& SetCookie);
  std::string CookieHeader(const std::string& Host) const;
};

/// One fetch of Session on a thread of its own, so that the wait for it ends
/// at once when the running progress window is cancelled (false, Cancelled
/// set): the abandoned fetch ends by its own deadline and holds all it uses.
bool FetchUnlessCancelled(const std::shared_ptr<TWebSession>& Session, const std::string& Method,
                          const std::string& URL, const std::string& Body, const std::string& ContentType,
                          const std::string& Referer, TWebAnswer& Answer, std::string& Why, bool& Cancelled);
