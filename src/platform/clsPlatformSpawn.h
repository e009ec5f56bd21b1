// clsPlatformSpawn: starting another program with its arguments, watching it
// for a while, stopping it, or leaving it to run on its own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

/// How a child is started.
struct TSpawnOptions {
  /// Its standard error comes to us (TChildProcess::Errors) while we wait;
  /// otherwise it goes where the output goes.
  bool ErrorsToUs = false;
  /// A file (UTF-8 name) its standard output (and its standard error, unless
  /// ErrorsToUs) is written to, created or emptied; "" throws it away.
  std::string OutputFile;
  /// A group of its own: Kill stops the child with every process it has
  /// started, and a stop key pressed on our terminal does not reach it.
  bool OwnGroup = false;
  /// Cut off from our terminal (a session of its own), so it outlives it: a
  /// program left to run alone, like a browser window.
  bool Detached = false;
  /// Shows no console window of its own (a program run without a window).
  bool Hidden = false;
};

/// How a child ended.
struct TChildExit {
  bool Signalled = false;  // ended by a signal (Code is its number), else by exiting
  int Code = 0;            // the exit code or the signal
};

/// One started program. The child never takes our standard input. A child
/// still running when the object ends is Released.
class TChildProcess {
 public:
  TChildProcess() = default;
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;
  ~TChildProcess();

  /// Starts Argv[0] (a path to the program, UTF-8) with Argv as its
  /// arguments, our environment and the default signal handling. Returns ""
  /// on success, else the system's reason (Chinese where the system words
  /// it so) and nothing runs. Once per object.
  std::string Start(const std::vector<std::string>& Argv, const TSpawnOptions& Options);

  /// Waits up to Wait for the child to end, collecting its error output
  /// meanwhile (ErrorsToUs; up to 64 KiB). True when it has ended (Exit
  /// says how), false when it still runs (or was never started).
  bool WaitFor(std::chrono::milliseconds Wait);
  /// How it ended, once WaitFor returned true.
  const TChildExit& Exit() const { return exit_; }
  /// What it wrote to its standard error so far (ErrorsToUs).
  const std::string& Errors() const { return errors_; }

  /// Stops the child (its whole group with OwnGroup) at once and waits for
  /// its end.
  void Kill();
  /// Lets the running child go on alone: its error output is read and
  /// thrown away in the background, and its end collected, so it never
  /// blocks on a full pipe nor lingers as a dead entry.
  void Release();

 private:
  struct TState;
  TState* state_ = nullptr;
  TChildExit exit_;
  std::string errors_;
  bool ended_ = false;
};

/// Whether this program runs as the system's all-powerful user (root), which
/// some programs refuse to run as without extra switches. Never on systems
/// whose administrators are ordinary users with more rights.
bool RunningAsRoot();

/// The command line that hands Argv, unchanged, to a program that splits
/// its command line by the Windows C runtime's rules: each argument quoted
/// when it is empty or holds a space, tab, new line or quote, a quote
/// written \" and the backslashes before a quote (or before the closing
/// quote) doubled; other backslashes stay single. The first argument (the
/// program's path, which cannot hold a quote) is only wrapped in quotes,
/// since its backslashes are never escapes. UTF-8 in, UTF-8 out.
std::string WindowsCommandLine(const std::vector<std::string>& Argv);
