// Tests of how the loopback server holds its connections: clients that send
// slowly or not at all cannot keep others waiting, and a stop never waits
// for a client, whenever it comes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "browser/clsLoopbackServer.h"

namespace {

// A raw client socket, connected; closed with the object.
class TRawClient {
 public:
  explicit TRawClient(int Port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~TRawClient() { ::close(fd_); }
  bool Connected() const { return connected_; }
  void Send(const std::string& Text) { (void)::send(fd_, Text.data(), Text.size(), MSG_NOSIGNAL); }
  /// True once the server has closed the connection (reads up to its end).
  bool ClosedByServer() {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A server on a free port with a "/" that answers "ok" and a "/hold" that
// answers once Release() is called.
class Served {
 public:
  explicit Served(TConnectionLimits Limits = {}) : svr(Limits) {
    svr.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    svr.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      holding.set_value();
      released.wait();
      res.set_content("held", "text/plain");
    });
    port = svr.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { svr.Run(); });
  }
  ~Served() {
    Release();
    svr.Stop();
    thread.join();
  }
  void Release() {
    if (!releasedOnce) release.set_value();
    releasedOnce = true;
  }
  // GET Path on a fresh connection; the client gives up after a minute, far
  // beyond any wait the server should cause.
  int Get(const std::string& Path) {
    httplib::Client cli("127.0.0.1", port);
    cli.set_read_timeout(60, 0);
    auto r = cli.Get(Path.c_str());
    return r ? r->status : -1;
  }

  TLoopbackServer svr;
  int port = 0;
  std::thread thread;
  std::promise<void> holding, release;
  std::shared_future<void> released = release.get_future().share();
  bool releasedOnce = false;
};

}  // namespace

TEST(LoopbackServer, SlowAndSilentClientsDoNotKeepOthersWaiting) {
  Served s;
  // More than any worker pool the library would start on its own.
  std::vector<std::unique_ptr<TRawClient>> slow;
  const std::string kinds[] = {"GET / HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n", "GET /ind", ""};
  for (int i = 0; i < 60; ++i) {
    slow.push_back(std::make_unique<TRawClient>(s.port));
    ASSERT_TRUE(slow.back()->Connected());
    slow.back()->Send(kinds[i % 3]);
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.Get("/"), 200);
}

TEST(LoopbackServer, BeyondTheLimitTheLongestWaitingConnectionGoes) {
  Served s(TConnectionLimits{4, 60000, 5000});
  std::vector<std::unique_ptr<TRawClient>> slow;
  for (int i = 0; i < 4; ++i) {
    slow.push_back(std::make_unique<TRawClient>(s.port));
    slow.back()->Send("GET / HTTP/1.1\r\n");
    while (s.svr.OpenConnections() < static_cast<size_t>(i + 1)) std::this_thread::yield();
  }
  EXPECT_EQ(s.Get("/"), 200);
  EXPECT_GE(s.svr.EvictedConnections(), 1u);
  EXPECT_TRUE(slow[0]->ClosedByServer());
  EXPECT_LE(s.svr.OpenConnections(), 4u);
}

TEST(LoopbackServer, ARequestMustArriveWholeWithinItsTime) {
  Served s(TConnectionLimits{16, 200, 5000});
  TRawClient half(s.port);
  half.Send("GET / HTTP/1.1\r\nHost: x\r\n");
  EXPECT_TRUE(half.ClosedByServer());  // not after the 5 s a read may take on its own
  EXPECT_EQ(s.Get("/"), 200);
}

TEST(LoopbackServer, StopNeverWaitsForAClient) {
  // Right after the start, before the listener may even have begun.
  for (int i = 0; i < 50; ++i) {
    TLoopbackServer svr;
    ASSERT_GT(svr.bind_to_any_port("127.0.0.1"), 0);
    std::thread t([&] { svr.Run(); });
    if (i % 2) std::this_thread::yield();
    svr.Stop();
    t.join();
  }
  // With clients in the middle of sending, idle, or never heard from.
  Served s;
  std::vector<std::unique_ptr<TRawClient>> clients;
  for (const char* text : {"GET / HTTP/1.1\r\nHost: x\r\n", "", "POST / HTTP/1.1\r\nContent-Length: 99\r\n\r\n{"}) {
    clients.push_back(std::make_unique<TRawClient>(s.port));
    clients.back()->Send(text);
  }
  while (s.svr.OpenConnections() < clients.size()) std::this_thread::yield();
  s.svr.Stop();
  for (auto& c : clients) EXPECT_TRUE(c->ClosedByServer());
  EXPECT_EQ(s.svr.OpenConnections(), 0u);
}

TEST(LoopbackServer, StopDuringARequestSendsItsAnswerFirst) {
  for (int i = 0; i < 5; ++i) {
    Served s;
    auto answer = std::async(std::launch::async, [&] { return s.Get("/hold"); });
    s.holding.get_future().wait();
    auto stopped = std::async(std::launch::async, [&] { s.svr.Stop(); });
    s.Release();
    stopped.get();
    EXPECT_EQ(s.svr.OpenConnections(), 0u);
    EXPECT_EQ(answer.get(), 200);  // e.g. the answer to "[close]" must reach the view
  }
}
