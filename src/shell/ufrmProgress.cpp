// ufrmProgress: the progress state and its observer.
#include "shell/ufrmProgress.h"

#include <mutex>

static std::mutex gProgressMutex;
static TProgressState gProgress;
static std::function<void(const TProgressState&)> gProgressSink;

void ShowProgress(int Position, int Max, const std::string& Caption) {
  std::function<void(const TProgressState&)> sink;
  TProgressState now;
  {
    std::lock_guard<std::mutex> lock(gProgressMutex);
    gProgress.Caption = Caption;
    gProgress.Max = Max;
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
