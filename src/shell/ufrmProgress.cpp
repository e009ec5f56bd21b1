// ufrmProgress: the progress state and its observer.
#include "shell/ufrmProgress.h"

#include <mutex>

// One mutex guards every global below. Functions copy what they need under it and call hooks or
// the sink after releasing it, so a callback may read the state without deadlocking.
static std::mutex gProgressMutex;
static TProgressState gProgress;
static std::function<void(const TProgressState&)> gProgressSink;
static bool gCancelAll = false;
static std::function<bool()> gLeaveHook;
static std::function<void()> gEnterHook;

void ShowProgress(int Position, int Max, const std::string& Caption) {
  std::function<void(const TProgressState&)> sink;
  TProgressState now;
  {
    std::lock_guard<std::mutex> lock(gProgressMutex);
    gProgress.Caption = Caption;
    gProgress.Max = Max;
    // At or past the last step, for example Position 4 with Max 4, only Visible is cleared;
    // Position keeps its previous value.
    if (Position < Max) {
      gProgress.Position = Position;
      gProgress.Visible = true;
    } else {
      gProgress.Visible = false;
    }
    now = gProgress;
    sink = gProgressSink;
  }
  if (sink) sink(now);
}

TProgressState ProgressState() {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  return gProgress;
}

void SetProgressSink(std::function<void(const TProgressState&)> Sink) {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  gProgressSink = std::move(Sink);
}

TCancellableProgress::TCancellableProgress() {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  gProgress.Cancelable = true;
  // A cancellable step that starts after CancelAllProgress begins already cancelled.
  gProgress.Cancelled = gCancelAll;
}

TCancellableProgress::~TCancellableProgress() {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  gProgress.Cancelable = false;
  // Clearing both flags makes ProgressCancelled report false once the step has ended.
  gProgress.Cancelled = false;
}

bool ProgressCancelled() {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  return gProgress.Cancelable && gProgress.Cancelled;
}

bool CancelProgress() {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  // With no TCancellableProgress alive, the choice is dropped, not remembered for a later one.
  if (!gProgress.Cancelable) return false;
  gProgress.Cancelled = true;
  return true;
}

void CancelAllProgress() {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  gCancelAll = true;
  if (gProgress.Cancelable) gProgress.Cancelled = true;
}

void AllowProgress() {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  gCancelAll = false;
}

void SetOutsideWaitHooks(std::function<bool()> Leave, std::function<void()> Enter) {
  std::lock_guard<std::mutex> lock(gProgressMutex);
  gLeaveHook = std::move(Leave);
  gEnterHook = std::move(Enter);
}

TOutsideWait::TOutsideWait() {
  std::function<bool()> leave;
  {
    std::lock_guard<std::mutex> lock(gProgressMutex);
    leave = gLeaveHook;
  }
  // left_ records whether the turn was actually given up; only then does the destructor wait for
  // it again.
  left_ = leave && leave();
}

TOutsideWait::~TOutsideWait() {
  if (!left_) return;
  std::function<void()> enter;
  {
    std::lock_guard<std::mutex> lock(gProgressMutex);
    enter = gEnterHook;
  }
  if (enter) enter();
}
