// Tests of the open-window watch: closing, reloading, a killed browser, two
// windows, and a program that never had a window (grace 4 s, timeout 10 s).
#include "browser/clsWindowWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TClock = TWindowWatch::TClock;

// One call fed to the watch at At seconds: Bye events go to Bye, all others to Beat.
struct TEvent {
  double At;  // seconds from the start
  const char* Id;
  bool Bye;
};
struct TCheck {
  double At;
  bool AllClosed;
};
struct TCase {
  const char* Name;
  std::vector<TEvent> Events;
  std::vector<TCheck> Checks;
};

TClock::time_point At(double Seconds) {
  return TClock::time_point() + std::chrono::milliseconds(static_cast<long long>(Seconds * 1000));
}

}  // namespace

TEST(TWindowWatch, TellsWhenTheLastWindowHasClosed) {
  // The expected times follow from the grace and timeout. In "closed", the bye at 3 gives closed
  // at 3 + 4 = 7. In "browser killed", the last beat at 2 gives 2 + 10 = 12. In "reloaded", b
  // beats at 4.5, inside the grace, so the answer waits until 4.5 + 10 = 14.5.
  const TCase cases[] = {
      {"no window yet", {}, {{0, false}, {1000, false}}},
      {"closed", {{0, "a", false}, {2, "a", false}, {3, "a", true}}, {{6.9, false}, {7, true}}},
      {"reloaded", {{0, "a", false}, {3, "a", true}, {4.5, "b", false}}, {{7.5, false}, {14, false}, {14.5, true}}},
      {"browser killed", {{0, "a", false}, {2, "a", false}}, {{11.9, false}, {12, true}}},
      {"one of two closed",
       {{0, "a", false}, {0, "b", false}, {1, "a", true}, {2, "b", false}, {8, "b", false}},
       {{9, false}, {17.9, false}, {18, true}}},
      {"late heartbeat of a closed page", {{0, "a", false}, {1, "a", true}, {2, "a", false}}, {{5, true}}},
  };
  for (const TCase& c : cases) {
    // A fresh watch for each case, so no window carries over from an earlier case.
    TWindowWatch w;
    for (const TEvent& e : c.Events) {
      if (e.Bye) w.Bye(e.Id, At(e.At));
      else
        w.Beat(e.Id, At(e.At));
    }
    // Checks are made only after all events are fed, at increasing times.
    for (const TCheck& k : c.Checks) EXPECT_EQ(w.AllClosed(At(k.At)), k.AllClosed) << c.Name << " at " << k.At;
  }
}
