// ufrmProgress: the shared progress window of long loops, as process-wide
// state that the web layer may show.
#pragma once

#include <functional>
#include <string>

/// What the progress window shows.
struct TProgressState {
  bool Visible = false;
  int Position = 0;
  int Max = 0;
  std::string Caption;
  bool Cancelable = false;  // the window offers "取消" (a TCancellableProgress runs)
  bool Cancelled = false;   // ... and it was chosen
};

/// Sets caption and maximum; Position < Max shows the window at Position,
/// otherwise hides it. Long loops call it once per step with the step index
/// and (count - 1), so the window is hidden at the last step.
void ShowProgress(int Position, int Max, const std::string& Caption);
/// The current state (a copy).
TProgressState ProgressState();
/// Called with the new state after every ShowProgress (empty: nobody).
/// The sink runs on the caller's thread and must not call ShowProgress.
void SetProgressSink(std::function<void(const TProgressState&)> Sink);

/// Makes the progress window offer "取消" while it lives; ProgressCancelled()
/// then tells whether it was chosen. One at a time (they do not nest).
class TCancellableProgress {
 public:
  TCancellableProgress();
  ~TCancellableProgress();
  TCancellableProgress(const TCancellableProgress&) = delete;
  TCancellableProgress& operator=(const TCancellableProgress&) = delete;
};
/// True when the running TCancellableProgress was cancelled.
bool ProgressCancelled();
/// The learner's "取消": true when something could be cancelled.
bool CancelProgress();
/// The program is ending: cancels what runs and every cancellable step that
/// starts from now on, until AllowProgress.
void CancelAllProgress();
void AllowProgress();

/// An operation's wait for something outside the program (a web site):
/// other operations may run meanwhile. The web layer supplies how
/// (SetOutsideWaitHooks); the waiting code must touch no shared state until
/// the wait ends.
class TOutsideWait {
 public:
  TOutsideWait();
  ~TOutsideWait();
  TOutsideWait(const TOutsideWait&) = delete;
  TOutsideWait& operator=(const TOutsideWait&) = delete;

 private:
  bool left_ = false;
};
/// Leave: let other operations run (returns false when the caller holds no
/// turn to give up); Enter: wait for the turn again.
void SetOutsideWaitHooks(std::function<bool()> Leave, std::function<void()> Enter);
