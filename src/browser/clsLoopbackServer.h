// clsLoopbackServer: how the loopback server holds its connections. Any
// local process may open a connection before it has shown the secret, so a
// connection must never be able to hold up another one or the stop:
//
//   - every connection gets a thread of its own (no pool that a few slow
//     clients can fill), up to MaxConnections at once; a connection beyond
//     that closes the one that has waited longest for its client;
//   - a request must arrive whole (line, header and body) within
//     RequestReadMs of its first byte, and an idle connection is closed after
//     the keep-alive time;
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

struct TConnectionLimits {
  /// Connections served at once.
  size_t MaxConnections = 128;
  /// The time from the first byte of a request to its last.
  int RequestReadMs = 10000;
  /// The time a write waits for a client that does not read.
  int WriteMs = 5000;
};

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

 protected:
  bool process_and_close_socket(socket_t Sock) override;

 private:
  struct TConnection {
    socket_t Sock;
    bool Waiting = false;                         // blocked on its client: may be closed for a newer one
    std::chrono::steady_clock::time_point Since;  // start of the current wait for the client
    bool Closed = false;
  };
  class TStream;
  class TThreads;
  friend class TStream;
  friend class TThreads;

  // Adds a connection, closing the longest-waiting one when there are too
  // many; nullptr (the socket is to be closed) when stopping or all are busy.
  TConnection* Register(socket_t Sock);
  void Unregister(TConnection* Conn);
  // Since: the start of the wait (a default time point keeps the old one).
  void SetWaiting(TConnection& Conn, bool Waiting, std::chrono::steady_clock::time_point Since);

  const TConnectionLimits limits_;
  mutable std::mutex mutex_;
  std::condition_variable threadsDone_;
  std::list<TConnection> connections_;
  size_t threads_ = 0;
  bool stopping_ = false;
  std::atomic<size_t> evicted_{0};
};
