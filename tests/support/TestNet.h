// Test helpers for sockets and processes that the program itself leaves to
// its platform layer: raw loopback clients and listeners, a child acting as
// another user, small shell scripts standing in for browsers. Where a system
// cannot do one, the helper says so and the test skips.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/clsPlatformSocket.h"

/// A raw TCP client connected to 127.0.0.1:Port; closed with the object.
class TTestClient {
 public:
  explicit TTestClient(int Port);
  ~TTestClient();
  TTestClient(const TTestClient&) = delete;
  TTestClient& operator=(const TTestClient&) = delete;

  bool Connected() const { return connected_; }
  /// Sends what the socket takes of Size bytes at once: the count, -1 on an
  /// error (never a signal).
  long long SendSome(const char* Data, size_t Size);
  /// Reads up to Size bytes, blocking: the count, 0 at the end, -1 on an
  /// error (Reset() tells whether the server reset the connection).
  long long Recv(char* Buf, size_t Size);
  /// True when the server has ended the connection by now, without waiting
  /// and without reading anything it sent before.
  bool EndedNow();
  /// True when the last failed Recv was a reset by the other end.
  bool Reset() const { return reset_; }
  TSocketHandle Handle() const { return sock_; }

 private:
  TSocketHandle sock_;
  bool connected_ = false;
  bool reset_ = false;
};

/// A TCP socket listening on a free port of 127.0.0.1; closed with the object.
class TTestListener {
 public:
  TTestListener();
  ~TTestListener();
  TTestListener(const TTestListener&) = delete;
  TTestListener& operator=(const TTestListener&) = delete;

  int Port() const { return port_; }
  /// The next connection, waiting up to Ms; false when none comes (a client
  /// that could not connect must not hang the run).
  bool Accept(int Ms, TSocketHandle& Sock);

 private:
  TSocketHandle sock_;
  int port_ = 0;
};

/// True where a test can run code as another user of the machine (root on
/// Linux, which may turn a child into nobody); never on Windows.
bool CanActAsAnotherUser();

/// Runs Body in a child process turned into the user nobody and returns
/// its exit status: Body's result, 2 when the child could not change user,
/// -1 when no child could be started. Only where CanActAsAnotherUser.
int RunAsNobody(const std::function<int()>& Body);

/// True where a test can stand a shell script in for a program (Linux).
bool ScriptsRun();

/// Writes an executable shell script File running Body. Only where
/// ScriptsRun.
void MakeScript(const std::string& File, const std::string& Body);

/// Sets the environment variable Name to Value for this process.
void SetTestEnv(const char* Name, const std::string& Value);
