// clsWindowWatch: the open windows by id; ended ones are forgotten as soon
// as another window beats, so reloads do not pile up.
#include "browser/clsWindowWatch.h"

void TWindowWatch::Beat(const std::string& Id, TClock::time_point Now) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = windows_.begin(); it != windows_.end();)
    it = (it->first != Id && EndOf(it->second) <= Now) ? windows_.erase(it) : std::next(it);
  TWindow& w = windows_[Id];
  // A goodbye is final for that page: a late heartbeat of it does not revive it.
  if (!w.Gone) w.Last = Now;
}

void TWindowWatch::Bye(const std::string& Id, TClock::time_point Now) {
  std::lock_guard<std::mutex> lock(mutex_);
  TWindow& w = windows_[Id];
  w.Last = Now;
  w.Gone = true;
}

bool TWindowWatch::AllClosed(TClock::time_point Now) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (windows_.empty()) return false;
  for (const auto& [id, w] : windows_)
    if (EndOf(w) > Now) return false;
  return true;
}
