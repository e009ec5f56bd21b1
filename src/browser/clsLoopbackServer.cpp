// clsLoopbackServer: a thread per connection, time limits on what a client
// sends, and a stop that does not wait for any client.
#include "browser/clsLoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Set while the listener itself runs a connection's task because no thread
// could be had for it: the connection is then closed at once.
thread_local bool t_refuse = false;

// Threads beyond the connections served: the closed ones still ending.
constexpr size_t SpareThreads = 64;
// The accept queue of the listening socket: a burst of connections must not
// push out the program's own (a dropped SYN costs a second).
constexpr int ListenBacklog = 512;

void CloseSocket(int Sock) {
  ::shutdown(Sock, SHUT_RDWR);
  ::close(Sock);
}

void AddressOf(int Sock, bool Peer, std::string& Ip, int& Port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  const int rc = Peer ? ::getpeername(Sock, reinterpret_cast<sockaddr*>(&addr), &len)
                      : ::getsockname(Sock, reinterpret_cast<sockaddr*>(&addr), &len);
  Ip.clear();
  Port = 0;
  if (rc != 0) return;
  char buf[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
    Port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
    Port = ntohs(a->sin6_port);
  }
  Ip = buf;
}

}  // namespace

// --- One connection's stream ------------------------------------------------

// Reads and writes with deadlines instead of a time-out per call, so that a
// client dribbling a byte now and then cannot stretch a request forever. It
// tells the server while it waits on its client, which makes the connection
// one that may be closed to make room.
class TLoopbackServer::TStream : public httplib::Stream {
 public:
  TStream(TLoopbackServer& Owner, TConnection& Conn) : owner_(Owner), conn_(Conn) {}

  /// Waits up to Ms for the next request to begin (or the client to leave).
  bool WaitForRequest(int Ms) {
    if (off_ < len_) return true;
    // The wait for this request starts now, whether or not it blocks.
    owner_.SetWaiting(conn_, false, Clock::now());
    return Wait(POLLIN, Clock::now() + std::chrono::milliseconds(Ms));
  }
  /// The request that has begun must be read whole within the limit.
  void StartRequest() { readDeadline_ = Clock::now() + std::chrono::milliseconds(owner_.limits_.RequestReadMs); }

  bool is_readable() const override { return off_ < len_ || const_cast<TStream*>(this)->Wait(POLLIN, readDeadline_); }
  bool is_writable() const override {
    return const_cast<TStream*>(this)->Wait(POLLOUT, Clock::now() + std::chrono::milliseconds(owner_.limits_.WriteMs));
  }

  ssize_t read(char* Ptr, size_t Size) override {
    if (off_ == len_) {
      if (!Wait(POLLIN, readDeadline_)) return -1;
      ssize_t n;
      do n = ::recv(conn_.Sock, buf_, sizeof buf_, 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      off_ = 0;
      len_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(Size, len_ - off_);
    std::memcpy(Ptr, buf_ + off_, n);
    off_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* Ptr, size_t Size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do n = ::send(conn_.Sock, Ptr, Size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& Ip, int& Port) const override { AddressOf(conn_.Sock, true, Ip, Port); }
  void get_local_ip_and_port(std::string& Ip, int& Port) const override { AddressOf(conn_.Sock, false, Ip, Port); }
  socket_t socket() const override { return conn_.Sock; }

 private:
  // True when the socket is ready for Events before Deadline. A connection
  // closed by Stop or for room wakes up here at once.
  bool Wait(short Events, Clock::time_point Deadline) {
    // Ready at once: no waiting on the client, so nothing to close for the
    // stop or for room (an answer being written goes out whole).
    pollfd now{conn_.Sock, Events, 0};
    if (::poll(&now, 1, 0) > 0) return true;
    const bool reading = Events == POLLIN;
    if (!reading) owner_.SetWaiting(conn_, true, Clock::now());
    else
      owner_.SetWaiting(conn_, true, {});
    bool ready = false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{conn_.Sock, Events, 0};
      const int rc = ::poll(&p, 1, static_cast<int>(left));
      if (rc > 0) {
        ready = true;
        break;
      }
      if (rc == 0 || errno != EINTR) break;
    }
    owner_.SetWaiting(conn_, false, {});
    return ready;
  }

  TLoopbackServer& owner_;
  TConnection& conn_;
  Clock::time_point readDeadline_ = Clock::now();
  char buf_[16384];
  size_t off_ = 0, len_ = 0;
};

// --- The task queue: a thread per connection ---------------------------------

class TLoopbackServer::TThreads : public httplib::TaskQueue {
 public:
  explicit TThreads(TLoopbackServer& Owner) : owner_(Owner) {}

  void enqueue(std::function<void()> Fn) override {
    {
      std::lock_guard<std::mutex> lock(owner_.mutex_);
      if (owner_.threads_ < owner_.limits_.MaxConnections + SpareThreads) {
        ++owner_.threads_;
        try {
          std::thread([this, Fn] {
            Fn();
            std::lock_guard<std::mutex> l(owner_.mutex_);
            --owner_.threads_;
            owner_.threadsDone_.notify_all();
          }).detach();
          return;
        } catch (const std::system_error&) {
          --owner_.threads_;
        }
      }
    }
    t_refuse = true;
    Fn();
    t_refuse = false;
  }

  void shutdown() override {
    std::unique_lock<std::mutex> lock(owner_.mutex_);
    owner_.threadsDone_.wait(lock, [this] { return owner_.threads_ == 0; });
  }

 private:
  TLoopbackServer& owner_;
};

// --- The server ---------------------------------------------------------------

TLoopbackServer::TLoopbackServer(TConnectionLimits Limits) : limits_(Limits) {
  new_task_queue = [this] { return new TThreads(*this); };
}

TLoopbackServer::~TLoopbackServer() {
  Stop();
  // Bound but never run: nobody closed the socket yet.
  const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) ::close(sock);
}

bool TLoopbackServer::Run() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const socket_t sock = svr_sock_.load();
    if (stopping_ || sock == INVALID_SOCKET) return false;
    ::listen(sock, ListenBacklog);
  }
  const bool ok = listen_after_bind();
  // The listener closed its socket on its way out.
  svr_sock_.store(INVALID_SOCKET);
  return ok;
}

void TLoopbackServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Connections waiting on their clients close now; a busy one finishes
    // its answer first (the program's own "[close]" answer is one of them)
    // and closes when it would wait again.
    for (TConnection& c : connections_) {
      if (c.Closed || !c.Waiting) continue;
      ::shutdown(c.Sock, SHUT_RDWR);
      c.Closed = true;
    }
    // Shut down, not closed: accept() ends at once (the library's own stop
    // does nothing before its listener has marked itself running), a
    // listener not started yet finds the socket refusing, and the socket
    // still counts as open for the answers being written, which the library
    // would cut short otherwise.
    const socket_t sock = svr_sock_.load();
    if (sock != INVALID_SOCKET) ::shutdown(sock, SHUT_RDWR);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  threadsDone_.wait(lock, [this] { return threads_ == 0; });
}

size_t TLoopbackServer::OpenConnections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t n = 0;
  for (const TConnection& c : connections_) n += c.Closed ? 0 : 1;
  return n;
}

TLoopbackServer::TConnection* TLoopbackServer::Register(socket_t Sock) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return nullptr;
  size_t open = 0;
  TConnection* oldest = nullptr;
  for (TConnection& c : connections_) {
    if (c.Closed) continue;
    ++open;
    if (c.Waiting && (!oldest || c.Since < oldest->Since)) oldest = &c;
  }
  if (open >= limits_.MaxConnections) {
    // Room for the newcomer: the connection whose client has kept it
    // waiting longest goes. The program's own requests arrive whole at
    // once, so they are never the ones left waiting.
    if (!oldest) return nullptr;
    ::shutdown(oldest->Sock, SHUT_RDWR);
    oldest->Closed = true;
    ++evicted_;
  }
  connections_.push_back(TConnection{Sock, true, std::chrono::steady_clock::now(), false});
  return &connections_.back();
}

void TLoopbackServer::Unregister(TConnection* Conn) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (&*it != Conn) continue;
    connections_.erase(it);
    return;
  }
}

void TLoopbackServer::SetWaiting(TConnection& Conn, bool Waiting, std::chrono::steady_clock::time_point Since) {
  std::lock_guard<std::mutex> lock(mutex_);
  Conn.Waiting = Waiting;
  // A connection that was busy when the stop came has sent its answer; it
  // waits for nobody now.
  if (Waiting && stopping_ && !Conn.Closed) {
    ::shutdown(Conn.Sock, SHUT_RDWR);
    Conn.Closed = true;
  }
  if (Since != std::chrono::steady_clock::time_point{}) Conn.Since = Since;
}

bool TLoopbackServer::process_and_close_socket(socket_t Sock) {
  TConnection* conn = t_refuse ? nullptr : Register(Sock);
  if (!conn) {
    CloseSocket(Sock);
    return false;
  }
  bool ok = true;
  {
    TStream strm(*this, *conn);
    const std::function<void(httplib::Request&)> noSetup;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
      if (!strm.WaitForRequest(static_cast<int>(keep_alive_timeout_sec_ * 1000))) break;
      strm.StartRequest();
      bool closed = false;
      ok = process_request(strm, left == 1, closed, noSetup);
      if (!ok || closed) break;
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ || conn->Closed) break;
    }
  }
  Unregister(conn);
  CloseSocket(Sock);
  return ok;
}
