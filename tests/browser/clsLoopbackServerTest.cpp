// Tests of how the loopback server holds its connections: clients that send
// slowly, too much or not at all cannot keep others waiting or take the
// memory, other users are not read, and a stop never waits for a client,
// whenever it comes.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "browser/clsLoopbackServer.h"
#include "support/TestNet.h"

namespace {

// A raw client socket, connected; closed with the object.
class TRawClient {
 public:
  explicit TRawClient(int Port) : sock_(Port) {}
  bool Connected() const { return sock_.Connected(); }
  void Send(const std::string& Text) { (void)sock_.SendSome(Text.data(), Text.size()); }
  /// The status of the next answer, its body read past (Content-Length);
  /// -1 when the connection ends first.
  int ReadAnswer() {
    std::string head;
    char c;
    while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
      if (sock_.Recv(&c, 1) != 1) return -1;
      head += c;
    }
    const size_t at = head.find("Content-Length: ");
    size_t body = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    for (; body > 0; --body)
      if (sock_.Recv(&c, 1) != 1) return -1;
    return head.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(head.substr(9, 3)) : -1;
  }
  /// Sends Text again and again, up to Total bytes, until the server stops
  /// taking it.
  void Flood(const std::string& Text, size_t Total) {
    for (size_t sent = 0; sent < Total;) {
      const long long n = sock_.SendSome(Text.data(), Text.size());
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }
  /// True when the server has closed the connection by now (without
  /// waiting, and without reading what may have come before the end).
  bool ClosedNow() { return sock_.EndedNow(); }
  /// True once the server has closed the connection (reads up to its end).
  bool ClosedByServer() {
    char buf[4096];
    for (;;) {
      const long long n = sock_.Recv(buf, sizeof buf);
      if (n == 0) return true;
      if (n < 0) return sock_.Reset();
    }
  }

 private:
  TTestClient sock_;
};

// A server on a free port with a "/" that answers "ok" and a "/hold" that
// answers once Release() is called. "/trust" answers as a request that has
// shown the secret; "/busy" holds its untrusted connection at work until
// Release(), as one whose head is still being read would be.
class Served {
 public:
  explicit Served(TConnectionLimits Limits = {}, time_t KeepAliveSec = 5) : svr(Limits) {
    svr.set_keep_alive_timeout(KeepAliveSec);
    svr.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    svr.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      holding.set_value();
      released.wait();
      res.set_content("held", "text/plain");
    });
    svr.Get("/trust", [](const httplib::Request&, httplib::Response& res) {
      TLoopbackServer::TrustCurrentConnection();
      res.set_content("ok", "text/plain");
    });
    svr.Get("/busy", [this](const httplib::Request&, httplib::Response& res) {
      ++busy;
      released.wait();
      res.set_content("late", "text/plain");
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
  std::atomic<int> busy{0};
};

// The resident memory of this process in KiB.
long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long kib = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> kib;
      return kib;
    }
  }
  return 0;
}

}  // namespace

TEST(ScanRequestHead, JudgesTheHeadByItsLimitsWhereverItsBytesBreak) {
  TConnectionLimits limits;
  limits.MaxRequestLine = 20;
  limits.MaxHeaderLines = 3;
  limits.MaxHeadBytes = 80;
  using V = THeadVerdict;
  struct Case {
    const char* What;
    std::string Data;
    V Verdict;
    size_t Length;
  };
  const Case cases[] = {
      {"a whole head, a body after it", "GET / HTTP/1.1\r\nHost: x\r\n\r\nBODY", V::Complete, 27},
      {"not ended yet", "GET / HTTP/1.1\r\nHost: x\r\n", V::Incomplete, 0},
      {"a request line of the limit", "GET /aaaa HTTP/1.1\r\n\r\n", V::Complete, 22},
      {"a request line one byte over", "GET /aaaaa HTTP/1.1\r\n\r\n", V::UriTooLong, 0},
      {"a request line over before its end", std::string(20, 'a'), V::UriTooLong, 0},
      {"a request line not over yet", std::string(19, 'a'), V::Incomplete, 0},
      {"header lines up to the limit", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\n\r\n", V::Complete, 36},
      {"one header line too many", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n", V::TooLarge, 0},
      {"bare line ends count as lines", "GET / HTTP/1.1\r\n\n\n\n\n", V::TooLarge, 0},
      {"but never end the head", "GET / HTTP/1.1\r\nA: 1\n\n", V::Incomplete, 0},
      {"a head of the byte limit", "GET / HTTP/1.1\r\nA: " + std::string(57, 'x') + "\r\n\r\n", V::Complete, 80},
      {"a head beyond the bytes", "GET / HTTP/1.1\r\nA: " + std::string(58, 'x') + "\r\n\r\n", V::TooLarge, 0},
      {"one endless header line", "GET / HTTP/1.1\r\nA: " + std::string(200, 'x'), V::TooLarge, 0},
      {"an empty first line is the request line", "\r\n\r\n", V::Complete, 4},
  };
  for (const Case& c : cases) {
    THeadScan whole;
    EXPECT_EQ(ScanRequestHead(c.Data, whole, limits), c.Verdict) << c.What;
    EXPECT_EQ(whole.Length, c.Length) << c.What;
    // The same verdict when the bytes come one by one.
    THeadScan piecewise;
    V v = V::Incomplete;
    for (size_t n = 1; n <= c.Data.size() && v == V::Incomplete; ++n)
      v = ScanRequestHead(std::string_view(c.Data).substr(0, n), piecewise, limits);
    EXPECT_EQ(v, c.Verdict) << c.What << " (byte by byte)";
    EXPECT_EQ(piecewise.Length, c.Length) << c.What << " (byte by byte)";
  }
}

TEST(LoopbackServer, AnOversizedHeadIsAnsweredAndClosedBeforeItTakesTheMemory) {
  Served s;
  struct Case {
    const char* What;
    std::string Text;
    int Status;
  };
  std::string manyLines = "GET / HTTP/1.1\r\nHost: x\r\n";
  for (int i = 0; i < 200; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
  const Case cases[] = {
      {"a long address", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
      {"many header lines", manyLines + "\r\n", 431},
      {"one huge header line", "GET / HTTP/1.1\r\nX-Big: " + std::string(70000, 'b') + "\r\n\r\n", 431},
  };
  for (const Case& c : cases) {
    TRawClient client(s.port);
    client.Send(c.Text);
    EXPECT_EQ(client.ReadAnswer(), c.Status) << c.What;
    EXPECT_TRUE(client.ClosedByServer()) << c.What;
  }

  // Clients that stream header lines without end, all at once: each is
  // answered, and what they sent is not kept.
  const long before = ResidentKiB();
  std::string lines;
  for (int i = 0; i < 600; ++i) lines += "X-Flood-" + std::to_string(i) + ": " + std::string(80, 'f') + "\r\n";
  std::vector<std::unique_ptr<TRawClient>> floods;
  std::vector<std::thread> senders;
  for (int i = 0; i < 16; ++i) {
    floods.push_back(std::make_unique<TRawClient>(s.port));
    floods.back()->Send("GET / HTTP/1.1\r\nHost: x\r\n");
    senders.emplace_back([&, c = floods.back().get()] { c->Flood(lines, 4u << 20); });
  }
  for (auto& c : floods) EXPECT_EQ(c->ReadAnswer(), 431);
  for (auto& t : senders) t.join();
  EXPECT_LT(ResidentKiB() - before, 32 * 1024) << "64 MiB of header lines were sent";
  EXPECT_EQ(s.Get("/"), 200);
}

TEST(LoopbackServer, ConnectionsThatShowedNoKeyNeverTakeTheLastSlots) {
  Served s(TConnectionLimits{8, 60000, 5000, 3}, 60);
  // The program's own window: connections that showed the key, idle
  // between requests.
  std::vector<std::unique_ptr<TRawClient>> own;
  for (int i = 0; i < 3; ++i) {
    own.push_back(std::make_unique<TRawClient>(s.port));
    own.back()->Send("GET /trust HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(own.back()->ReadAnswer(), 200);
  }
  // Strangers at work (as while their heads are being read), more than
  // there are slots, one after the other.
  std::vector<std::unique_ptr<TRawClient>> strangers;
  for (int i = 0; i < 12; ++i) {
    strangers.push_back(std::make_unique<TRawClient>(s.port));
    strangers.back()->Send("GET /busy HTTP/1.1\r\nHost: x\r\n\r\n");
    // At work, or (a fault) turned away.
    while (s.busy.load() < i + 1 && !strangers.back()->ClosedNow()) std::this_thread::yield();
  }
  EXPECT_EQ(s.svr.OpenConnections(), 8u);
  EXPECT_EQ(s.svr.EvictedConnections(), 7u);  // strangers only
  // The window's connections are still there, and a new one of it is let in.
  for (auto& c : own) {
    c->Send("GET /trust HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(c->ReadAnswer(), 200);
  }
  EXPECT_EQ(s.Get("/trust"), 200);
}

TEST(LoopbackServer, AnotherUsersConnectionIsClosedUnread) {
  if (!CanActAsAnotherUser()) GTEST_SKIP() << "a connection of another user needs root to make";
  Served s;
  const int port = s.port;
  // 0: closed without a byte of answer; 1: answered; 2, 3: no test.
  const int status = RunAsNobody([port] {
    TTestClient c(port);
    if (!c.Connected()) return 3;
    const char request[] = "GET /trust HTTP/1.1\r\nHost: x\r\n\r\n";
    (void)c.SendSome(request, sizeof request - 1);
    char b;
    return c.Recv(&b, 1) > 0 ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s.svr.RefusedPeers(), 1u);
  EXPECT_EQ(s.Get("/"), 200);  // this user's are served
}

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
  Served s(TConnectionLimits{4, 60000, 5000, 0});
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
  Served s(TConnectionLimits{16, 200, 5000, 0});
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
