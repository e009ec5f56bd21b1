// clsWebServer: the loopback HTTP server through which the browser is the
// program's window. Guards every request (Host header, per-run secret in a
// cookie, the one-time start key of the window it opens), serves Menu/ and
// the built pages, and runs the JSON operations.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/clsApi.h"

/// The file below MenuPath named by RelPath (the decoded request path after
/// the Menu/ prefix), as a canonical path; "" when the path is refused
/// (empty, absolute, ".", "..", empty segments, backslashes, NUL) or does not
/// name a regular file whose canonical path lies inside MenuPath (a symbolic
/// link out of Menu/ is refused).
std::string ResolveMenuFile(const std::string& MenuPath, const std::string& RelPath);

/// True when RelPath (as for ResolveMenuFile) names a page of the help,
/// "help/....html" (letter case ignored): such a page carries the bank's name
/// and version (FillHelpPage), which change with the bank in use, so it is
/// filled in for each request and never kept by the browser.
bool IsHelpPage(const std::string& RelPath);

/// True when an If-None-Match header value (a comma-separated list of entity
/// tags, or "*") names ETag, compared weakly (a "W/" in front is ignored).
/// An empty ETag never matches.
bool ETagMatches(const std::string& IfNoneMatch, const std::string& ETag);

/// True when a Host header names this server: 127.0.0.1:Port or localhost:Port.
bool IsLoopbackHost(const std::string& Host, int Port);

/// The Content-Security-Policy of every answer: scripts only from the
/// program's own script folders below Menu/, nothing from another origin,
/// no inline script.
std::string ContentSecurityPolicy(int Port, const std::string& MenuURL);

/// The policy of the main window "/": that of every answer, but nothing may
/// put the program into a frame.
std::string MainWindowSecurityPolicy(int Port, const std::string& MenuURL);
/// The policy of a page the program built (/page/): its texts come partly
/// from the bank, so only the frame script and the test page's script may
/// run there (never a view of the program), and it holds no frames.
std::string PageSecurityPolicy(int Port, const std::string& MenuURL);
/// The policy of a document from the bank (/doc/): no script at all, no
/// frame, no form, and a sandbox even when it is opened on its own.
std::string DocumentSecurityPolicy();
/// The sandbox of a document page (and of the frame that shows it): same
/// origin, so the view can reach into it; new tabs for its links; print.
inline constexpr const char* DocumentSandbox =
    "allow-same-origin allow-popups allow-popups-to-escape-sandbox allow-modals";

/// The Content-Type of a file by its extension.
std::string MimeTypeOf(const std::string& FileName);

class TWebServer {
 public:
  /// Serves MenuPath below the page folder URL (GetMenuURL()) and runs the
  /// operations of Registry. Nothing listens before Start.
  TWebServer(const TApiRegistry& Registry, std::string MenuPath);
  ~TWebServer();
  TWebServer(const TWebServer&) = delete;
  TWebServer& operator=(const TWebServer&) = delete;

  /// Listens on 127.0.0.1:Port (0: a free port) on threads of its own.
  /// False when the port cannot be bound.
  bool Start(int Port);
  /// Stops listening and closes every connection at once, whatever its
  /// client is doing (a request half sent is dropped); an operation already
  /// running is finished and its answer sent. Safe to call twice, and right
  /// after Start.
  void Stop();

  int Port() const { return port_; }
  /// The address the learner is given (on the terminal) to open: it
  /// carries the secret, which the browser then keeps in a cookie. It may be
  /// opened again and again; it must never go on a command line, where
  /// other users can read it.
  std::string Address() const;
  /// An address for the window the program opens itself, whose command
  /// line other users can read: it carries a new start key instead of the
  /// secret. The first request that shows the key gets the cookie and is
  /// sent on to the address without the key; from then on the key is
  /// refused like a wrong one. A start key given before dies with this one.
  std::string NewStartAddress();
  const std::string& Secret() const { return secret_; }
  /// Called (on a server thread) after an answer that ends the program has
  /// been handed to the connection. The program then stops the server.
  void SetOnStopRequested(std::function<void()> Handler) { onStop_ = std::move(Handler); }

  const std::string& CookieName() const { return cookieName_; }

  /// Answers GET / with Html instead of the main window (the program's own
  /// pages cannot be used) and calls OnServed after each answer. Set before
  /// requests arrive.
  void SetFallbackPage(std::string Html, std::function<void()> OnServed) {
    fallbackPage_ = std::move(Html);
    onFallbackServed_ = std::move(OnServed);
  }
  /// Called (on a server thread) for POST /api/window {"id", "event"}: a
  /// window of the program says it is open ("beat") or going away ("bye").
  /// Answered at once, beside any running operation. Set before requests
  /// arrive.
  void SetOnWindowEvent(std::function<void(const std::string& Event, const std::string& Id)> Handler) {
    onWindow_ = std::move(Handler);
  }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
  const TApiRegistry& registry_;
  std::string menuPath_;
  std::string secret_;
  std::mutex startMutex_;
  std::string startKey_;  // "" when none is open
  std::string cookieName_;
  int port_ = 0;
  std::thread thread_;
  std::function<void()> onStop_;
  std::string fallbackPage_;
  std::function<void()> onFallbackServed_;
  std::function<void(const std::string&, const std::string&)> onWindow_;

  // True (and the key closed) when Key is the open start key.
  bool TakeStartKey(const std::string& Key);
};
