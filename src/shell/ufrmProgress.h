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
