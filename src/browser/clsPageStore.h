// clsPageStore: the page texts built by the program, kept in memory under
// unguessable addresses so the browser can fetch them into a view's frame.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class TPageStore {
 public:
  static constexpr const char* URLPrefix = "/page/";
  /// The newest pages kept; an older page is forgotten (its frame was
  /// reloaded long ago).
  static constexpr size_t Capacity = 64;

  /// Keeps PageText and returns its address (URLPrefix + id).
  std::string Add(const std::string& PageText);
  /// The page of an address's id (the part after URLPrefix), with the frame
  /// script put in; nothing when unknown.
  std::optional<std::string> Get(const std::string& Id) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<std::pair<std::string, std::string>> pages_;  // id, text; oldest first
};

/// The process-wide store the server serves from.
TPageStore& PageStore();

/// Puts the frame script (the host side inside every page: flags, link and
/// form interception) into a page, right after <head> when there is one,
/// else in front of the page.
std::string InjectFrameScript(const std::string& PageText, const std::string& ScriptURL);

/// A random token of Bytes bytes as lower-case hex (from the system's
/// random source).
std::string RandomToken(size_t Bytes);
