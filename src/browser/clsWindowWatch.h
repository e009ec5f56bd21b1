// clsWindowWatch: knows whether any window of the program is still open, so
// that closing the last one ends the program the way 退出 does.
//
// Each window (a load of the main page) calls in with an id of its own: a
// heartbeat every HeartbeatSeconds while it is open, and a goodbye when the
// browser takes the page away (closing, reload, leaving). A reload says
// goodbye and the new page says hello within moments, so a goodbye only
// counts after Grace; a window that stops beating without a goodbye (the
// browser was killed) counts as closed after Timeout.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

class TWindowWatch {
 public:
  using TClock = std::chrono::steady_clock;
  static constexpr int HeartbeatSeconds = 2;

  explicit TWindowWatch(TClock::duration Grace = std::chrono::seconds(4),
                        TClock::duration Timeout = std::chrono::seconds(10))
      : grace_(Grace), timeout_(Timeout) {}

  /// A window is open (its first call, or a heartbeat).
  void Beat(const std::string& Id, TClock::time_point Now);
  /// The window's page is going away.
  void Bye(const std::string& Id, TClock::time_point Now);
  /// True when a window has been seen and none is open any more: every
  /// window said goodbye at least Grace ago or beat last at least Timeout ago.
  /// Never true before the first window (a program started without one).
  bool AllClosed(TClock::time_point Now) const;

 private:
  struct TWindow {
    TClock::time_point Last;
    bool Gone = false;
  };
  TClock::time_point EndOf(const TWindow& W) const { return W.Last + (W.Gone ? grace_ : timeout_); }

  const TClock::duration grace_, timeout_;
  mutable std::mutex mutex_;
  std::map<std::string, TWindow> windows_;
};
