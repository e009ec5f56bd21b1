// clsLoopbackServer: how the loopback server holds its connections. Any
// local process may open a connection before it has shown the secret, so a
// connection must never be able to hold up another one, take the memory or
// stop the stop:
//
//   - a connection from another user of the machine is closed before
//     anything is read from it (clsPeerUser; let through only when the
//     system cannot tell);
//   - every connection gets a thread of its own (no pool that a few slow
//     clients can fill), up to MaxConnections at once. A connection counts
//     as trusted once a request on it has shown the secret (the web layer
//     says so, TrustCurrentConnection); the others never hold more than
//     MaxConnections - ReservedSlots, and a new connection that finds no
//     room closes the oldest untrusted one, a trusted one (the longest
//     waiting for its client) only when there is no untrusted one left;
//   - the head of a request (its line and header lines) is read whole and
//     checked before the library sees it: a request line longer than
//     MaxRequestLine is answered 414, more than MaxHeaderLines header lines
//     or a head beyond MaxHeadBytes 431, and the connection closes. So a
//     connection holds at most MaxHeadBytes until its request is checked;
//   - a request must arrive whole (line, header and body) within
//     RequestReadMs of its first byte, however fast it streams, and an idle
//     connection is closed after the keep-alive time;
//   - Stop closes the listening socket and every connection waiting on its
//     client at once, also when it comes before the listener has started;
//     an answer already being worked out is finished and sent (unless its
//     client does not read it), then its connection closes too.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <mutex>
#include <string_view>

struct TConnectionLimits {
  /// Connections served at once.
  size_t MaxConnections = 128;
  /// The time from the first byte of a request to its last.
  int RequestReadMs = 10000;
  /// The time a write waits for a client that does not read.
  int WriteMs = 5000;
  /// Slots only trusted connections may take (untrusted ones always have
  /// one at least).
  size_t ReservedSlots = 32;
  /// The request line with its line end (414 beyond).
  size_t MaxRequestLine = 8192;
  /// Header lines of one request (431 beyond).
  size_t MaxHeaderLines = 100;
  /// The whole head: request line, header lines and the empty line (431
  /// beyond).
  size_t MaxHeadBytes = 65536;
};

/// How far the head of a request has come.
enum class THeadVerdict { Incomplete, Complete, UriTooLong, TooLarge };

/// Where ScanRequestHead stopped; a fresh one for each request.
struct THeadScan {
  size_t Pos = 0;        // bytes looked at
  size_t LineStart = 0;  // where the line being read began
  size_t Lines = 0;      // lines ended so far, the request line included
  size_t Length = 0;     // the head's length in bytes, once Complete
};

/// Looks at Data (a request from its first byte, as far as it has come) on
/// from where Scan stopped and judges its head by Limits: UriTooLong when
/// the request line (with its line end) is longer than MaxRequestLine,
/// TooLarge when there are more than MaxHeaderLines header lines or the
/// head would pass MaxHeadBytes, Complete (Scan.Length set) at the first
/// empty line "\r\n" after the request line, which is where the library's
/// reading of the head ends too; a bare "\n" ends a line but never the head.
/// Bytes after the head are not looked at.
THeadVerdict ScanRequestHead(std::string_view Data, THeadScan& Scan, const TConnectionLimits& Limits);

class TLoopbackServer : public httplib::Server {
 public:
  explicit TLoopbackServer(TConnectionLimits Limits = {});
  ~TLoopbackServer() override;

  /// Serves the port bound before (bind_to_port / bind_to_any_port) on the
  /// calling thread until Stop. Returns at once when Stop came first.
  bool Run();
  /// Stops listening and closes every connection waiting on its client now;
  /// returns once no connection thread is left (a handler already running
  /// is finished and its answer sent to a client that reads it). Safe to
  /// call from any thread but a connection's own, before or after Run, and
  /// twice.
  void Stop();

  /// Connections open right now (for tests and figures).
  size_t OpenConnections() const;
  /// Connections closed to make room for a newer one, since the start.
  size_t EvictedConnections() const { return evicted_.load(); }
  /// Connections of other users closed unread, since the start.
  size_t RefusedPeers() const { return refusedPeers_.load(); }

  /// From a handler, on its connection's thread: the request being answered
  /// has shown the secret, so its connection may take the reserved slots
  /// and goes for room only after every untrusted one. Does nothing on any
  /// other thread.
  static void TrustCurrentConnection();
  /// From a handler, on its connection's thread: the connection closes once
  /// the answer being worked out has been sent (a refused request keeps
  /// nothing open, and a body it may have announced is never read). Does
  /// nothing on any other thread.
  static void CloseCurrentConnectionAfterAnswer();

 protected:
  bool process_and_close_socket(socket_t Sock) override;

 private:
  struct TConnection {
    socket_t Sock;
    bool Waiting = false;                         // blocked on its client: may be closed for a newer one
    std::chrono::steady_clock::time_point Since;  // start of the current wait for the client
    bool Closed = false;
    std::chrono::steady_clock::time_point Opened;  // accepted
    bool Trusted = false;                          // a request on it has shown the secret
    bool CloseAfterAnswer = false;
  };
  class TStream;
  class TThreads;
  friend class TStream;
  friend class TThreads;

  // Adds a connection, making room as the heading says; nullptr (the
  // socket is to be closed) when stopping or every slot is a trusted
  // connection at work.
  TConnection* Register(socket_t Sock);
  void Unregister(TConnection* Conn);
  // Since: the start of the wait (a default time point keeps the old one).
  void SetWaiting(TConnection& Conn, bool Waiting, std::chrono::steady_clock::time_point Since);

  // The connection served on this thread, for the handlers' calls above.
  static thread_local TLoopbackServer* currentOwner_;
  static thread_local TConnection* current_;

  const TConnectionLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable threadsDone_;
  std::list<TConnection> connections_;
  size_t threads_ = 0;
  bool stopping_ = false;
  // The listening socket taken from the library by a Stop where shutting it
  // down does not end the library's listening loop; closed once that loop
  // has ended.
  socket_t stoppedSock_ = INVALID_SOCKET;
  std::atomic<size_t> evicted_{0};
  std::atomic<size_t> refusedPeers_{0};
};
