// clsLoopbackServer: a thread per connection, other users kept out, limits
// on what a client sends before it has shown the secret, and a stop that does
// not wait for any client.
#include "browser/clsLoopbackServer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser/clsPeerUser.h"
#include "platform/clsPlatformSocket.h"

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
// After a refusal the client's unread bytes are read and dropped for up to
// this long (and this much), so that the answer reaches it before the end
// of the connection instead of being lost to a reset.
constexpr int LingerMs = 1000;
constexpr size_t LingerBytes = 1u << 20;

TSocketHandle Handle(socket_t Sock) { return static_cast<TSocketHandle>(Sock); }

void CloseSocket(socket_t Sock) {
  SocketShutdown(Handle(Sock), TSocketHow::Both);
  SocketClose(Handle(Sock));
}

void AddressOf(socket_t Sock, bool Peer, std::string& Ip, int& Port) {
  TTcpEnd end;
  Ip.clear();
  Port = 0;
  if (!SocketEnd(Handle(Sock), Peer, end)) return;
  Ip = TcpEndAddress(end);
  Port = static_cast<int>(end.Port);
}

}  // namespace

THeadVerdict ScanRequestHead(std::string_view Data, THeadScan& Scan, const TConnectionLimits& Limits) {
  const size_t end = std::min(Data.size(), Limits.MaxHeadBytes);
  for (; Scan.Pos < end; ++Scan.Pos) {
    if (Data[Scan.Pos] != '\n') continue;
    const size_t length = Scan.Pos + 1 - Scan.LineStart;  // with its line end
    if (Scan.Lines == 0) {
      if (length > Limits.MaxRequestLine) return THeadVerdict::UriTooLong;
    } else if (length == 2 && Data[Scan.LineStart] == '\r') {
      Scan.Length = ++Scan.Pos;
      return THeadVerdict::Complete;
    } else if (Scan.Lines > Limits.MaxHeaderLines) {
      return THeadVerdict::TooLarge;
    }
    ++Scan.Lines;
    Scan.LineStart = Scan.Pos + 1;
  }
  // A request line not ended yet is judged by what has come of it.
  if (Scan.Lines == 0 && Scan.Pos - Scan.LineStart >= Limits.MaxRequestLine) return THeadVerdict::UriTooLong;
  if (Scan.Pos >= Limits.MaxHeadBytes) return THeadVerdict::TooLarge;
  return THeadVerdict::Incomplete;
}

thread_local TLoopbackServer* TLoopbackServer::currentOwner_ = nullptr;
thread_local TLoopbackServer::TConnection* TLoopbackServer::current_ = nullptr;

// --- One connection's stream ------------------------------------------------

// Reads and writes with deadlines instead of a time-out per call, so that a
// client dribbling a byte now and then cannot stretch a request forever. It
// tells the server while it waits on its client, which makes the connection
// one that may be closed to make room. The head of each request is read
// whole into its buffer and checked before the library reads it from there.
class TLoopbackServer::TStream : public httplib::Stream {
 public:
  TStream(TLoopbackServer& Owner, TConnection& Conn)
      : owner_(Owner), conn_(Conn), buf_(std::max<size_t>(16384, Owner.limits_.MaxHeadBytes)) {}

  /// Waits up to Ms for the next request to begin (or the client to leave).
  bool WaitForRequest(int Ms) {
    if (off_ < len_) return true;
    // The wait for this request starts now, whether or not it blocks.
    owner_.SetWaiting(conn_, false, Clock::now());
    return Wait(false, Clock::now() + std::chrono::milliseconds(Ms));
  }
  /// The request that has begun must be read whole within the limit.
  void StartRequest() { readDeadline_ = Clock::now() + std::chrono::milliseconds(owner_.limits_.RequestReadMs); }

  /// Reads on until the head of the request that has begun is in the
  /// buffer, and judges it (ScanRequestHead). Incomplete when the client
  /// went away or the request's time ran out first.
  THeadVerdict ReadHead() {
    if (off_ > 0) {
      std::memmove(buf_.data(), buf_.data() + off_, len_ - off_);
      len_ -= off_;
      off_ = 0;
    }
    THeadScan scan;
    for (;;) {
      const THeadVerdict v = ScanRequestHead(std::string_view(buf_.data(), len_), scan, owner_.limits_);
      if (v != THeadVerdict::Incomplete) return v;
      if (len_ == buf_.size() || !WaitToRead()) return THeadVerdict::Incomplete;
      const long long n = SocketRecv(Handle(conn_.Sock), buf_.data() + len_, buf_.size() - len_);
      if (n <= 0) return THeadVerdict::Incomplete;
      len_ += static_cast<size_t>(n);
    }
  }

  /// Sends a whole answer of Status with Text that closes the connection.
  void Answer(int Status, const char* Reason, const std::string& Text) {
    const std::string head =
        "HTTP/1.1 " + std::to_string(Status) + " " + Reason +
        "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(Text.size()) +
        "\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    const std::string all = head + Text;
    for (size_t sent = 0; sent < all.size();) {
      const ssize_t n = write(all.data() + sent, all.size() - sent);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  /// Ends our side of the connection and drops what the client still
  /// sends, until it ends its side too or LingerMs/LingerBytes are over: an
  /// answer is lost to a reset when the connection closes with bytes unread.
  void Linger() {
    SocketShutdown(Handle(conn_.Sock), TSocketHow::Write);
    const auto deadline = Clock::now() + std::chrono::milliseconds(LingerMs);
    size_t dropped = len_ - off_;
    off_ = len_ = 0;
    while (dropped < LingerBytes && Wait(false, deadline)) {
      const long long n = SocketRecv(Handle(conn_.Sock), buf_.data(), buf_.size());
      if (n <= 0) return;
      dropped += static_cast<size_t>(n);
    }
  }

  bool is_readable() const override { return off_ < len_ || const_cast<TStream*>(this)->Wait(false, readDeadline_); }
  bool is_writable() const override {
    return const_cast<TStream*>(this)->Wait(true, Clock::now() + std::chrono::milliseconds(owner_.limits_.WriteMs));
  }

  ssize_t read(char* Ptr, size_t Size) override {
    if (off_ == len_) {
      if (!WaitToRead()) return -1;
      const long long n = SocketRecv(Handle(conn_.Sock), buf_.data(), buf_.size());
      if (n <= 0) return static_cast<ssize_t>(n);
      off_ = 0;
      len_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(Size, len_ - off_);
    std::memcpy(Ptr, buf_.data() + off_, n);
    off_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* Ptr, size_t Size) override {
    if (!is_writable()) return -1;
    return static_cast<ssize_t>(SocketSend(Handle(conn_.Sock), Ptr, Size));
  }

  void get_remote_ip_and_port(std::string& Ip, int& Port) const override { AddressOf(conn_.Sock, true, Ip, Port); }
  void get_local_ip_and_port(std::string& Ip, int& Port) const override { AddressOf(conn_.Sock, false, Ip, Port); }
  socket_t socket() const override { return conn_.Sock; }

 private:
  // True when more of the request may be read before its deadline. A client
  // that streams without a pause is held to the deadline too.
  bool WaitToRead() { return Clock::now() < readDeadline_ && Wait(false, readDeadline_); }

  // True when the socket is ready for reading (for writing when Write)
  // before Deadline. A connection closed by Stop or for room wakes up here
  // at once.
  bool Wait(bool Write, Clock::time_point Deadline) {
    // Ready at once: no waiting on the client, so nothing to close for the
    // stop or for room (an answer being written goes out whole).
    if (SocketWait(Handle(conn_.Sock), Write, 0) == TSocketWait::Ready) return true;
    const bool reading = !Write;
    if (!reading) owner_.SetWaiting(conn_, true, Clock::now());
    else
      owner_.SetWaiting(conn_, true, {});
    bool ready = false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
      if (left <= 0) break;
      const TSocketWait rc = SocketWait(Handle(conn_.Sock), Write, static_cast<int>(left));
      if (rc == TSocketWait::Ready) {
        ready = true;
        break;
      }
      if (rc != TSocketWait::Interrupted) break;
    }
    owner_.SetWaiting(conn_, false, {});
    return ready;
  }

  TLoopbackServer& owner_;
  TConnection& conn_;
  Clock::time_point readDeadline_ = Clock::now();
  std::vector<char> buf_;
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
  PlatformSocketsReady();
  new_task_queue = [this] { return new TThreads(*this); };
}

TLoopbackServer::~TLoopbackServer() {
  Stop();
  // Bound but never run: nobody closed the socket yet.
  const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) SocketClose(Handle(sock));
  if (stoppedSock_ != INVALID_SOCKET) SocketClose(Handle(stoppedSock_));
}

bool TLoopbackServer::Run() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const socket_t sock = svr_sock_.load();
    if (stopping_ || sock == INVALID_SOCKET) return false;
    SocketListen(Handle(sock), ListenBacklog);
  }
  const bool ok = listen_after_bind();
  // The listener closed its socket on its way out, unless Stop took it.
  svr_sock_.store(INVALID_SOCKET);
  std::lock_guard<std::mutex> lock(mutex_);
  if (stoppedSock_ != INVALID_SOCKET) SocketClose(Handle(stoppedSock_));
  stoppedSock_ = INVALID_SOCKET;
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
      SocketShutdown(Handle(c.Sock), TSocketHow::Both);
      c.Closed = true;
    }
    // Shut down, not closed: accept() ends at once (the library's own stop
    // does nothing before its listener has marked itself running), a
    // listener not started yet finds the socket refusing, and the socket
    // still counts as open for the answers being written, which the library
    // would cut short otherwise.
    const socket_t sock = svr_sock_.load();
    if (sock != INVALID_SOCKET) SocketShutdown(Handle(sock), TSocketHow::Both);
    // Where that does not end the listening loop, the loop ends when it
    // finds the socket gone (it looks between short waits); the socket is
    // closed after it.
    if (sock != INVALID_SOCKET && !SocketShutdownEndsListening()) stoppedSock_ = svr_sock_.exchange(INVALID_SOCKET);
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
  size_t open = 0, untrusted = 0;
  TConnection* oldestUntrusted = nullptr;
  TConnection* longestWaiting = nullptr;
  for (TConnection& c : connections_) {
    if (c.Closed) continue;
    ++open;
    if (!c.Trusted) {
      ++untrusted;
      if (!oldestUntrusted || c.Opened < oldestUntrusted->Opened) oldestUntrusted = &c;
    } else if (c.Waiting && (!longestWaiting || c.Since < longestWaiting->Since)) {
      longestWaiting = &c;
    }
  }
  const size_t untrustedRoom =
      limits_.MaxConnections > limits_.ReservedSlots ? limits_.MaxConnections - limits_.ReservedSlots : 1;
  if (open >= limits_.MaxConnections || untrusted >= untrustedRoom) {
    // Room for the newcomer. An untrusted connection goes first, whatever
    // it is doing: it has shown nothing, and the oldest has had the longest
    // to do so (a new connection of the program's own window shows the
    // cookie in its first bytes). The reserve keeps the untrusted ones from
    // ever closing a trusted one. Among trusted connections only one whose
    // client keeps it waiting may go: the program's own requests arrive
    // whole at once, so they are never the ones left waiting.
    TConnection* victim = oldestUntrusted ? oldestUntrusted : longestWaiting;
    if (!victim) return nullptr;
    SocketShutdown(Handle(victim->Sock), TSocketHow::Both);
    victim->Closed = true;
    ++evicted_;
  }
  const auto now = std::chrono::steady_clock::now();
  connections_.push_back(TConnection{Sock, true, now, false, now});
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
    SocketShutdown(Handle(Conn.Sock), TSocketHow::Both);
    Conn.Closed = true;
  }
  if (Since != std::chrono::steady_clock::time_point{}) Conn.Since = Since;
}

void TLoopbackServer::TrustCurrentConnection() {
  if (!current_) return;
  std::lock_guard<std::mutex> lock(currentOwner_->mutex_);
  current_->Trusted = true;
}

void TLoopbackServer::CloseCurrentConnectionAfterAnswer() {
  if (!current_) return;
  std::lock_guard<std::mutex> lock(currentOwner_->mutex_);
  current_->CloseAfterAnswer = true;
}

bool TLoopbackServer::process_and_close_socket(socket_t Sock) {
  // Another user's client is not read at all: whatever key it may have
  // learnt, it opens nothing.
  if (!t_refuse && PeerUserOf(static_cast<std::uintptr_t>(Sock)) == TPeerUser::Other) {
    ++refusedPeers_;
    CloseSocket(Sock);
    return false;
  }
  TConnection* conn = t_refuse ? nullptr : Register(Sock);
  if (!conn) {
    CloseSocket(Sock);
    return false;
  }
  bool ok = true;
  {
    TStream strm(*this, *conn);
    currentOwner_ = this;
    current_ = conn;
    const std::function<void(httplib::Request&)> noSetup;
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
      if (!strm.WaitForRequest(static_cast<int>(keep_alive_timeout_sec_ * 1000))) break;
      strm.StartRequest();
      const THeadVerdict head = strm.ReadHead();
      if (head == THeadVerdict::UriTooLong || head == THeadVerdict::TooLarge) {
        if (head == THeadVerdict::UriTooLong) strm.Answer(414, "URI Too Long", "请求的地址太长。\n");
        else
          strm.Answer(431, "Request Header Fields Too Large", "请求头太大。\n");
        strm.Linger();
        ok = false;
        break;
      }
      if (head != THeadVerdict::Complete) break;
      bool closed = false;
      ok = process_request(strm, left == 1, closed, noSetup);
      bool gone = false, closeNow = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        gone = stopping_ || conn->Closed;
        closeNow = conn->CloseAfterAnswer;
      }
      if (ok && !gone && closeNow) strm.Linger();
      if (!ok || closed || gone || closeNow) break;
    }
    current_ = nullptr;
    currentOwner_ = nullptr;
  }
  Unregister(conn);
  CloseSocket(Sock);
  return ok;
}
