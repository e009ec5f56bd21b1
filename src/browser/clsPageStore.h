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
  /// Documents from outside the program (the bank's exam documents) live
  /// under their own address, where no script at all may run.
  static constexpr const char* DocumentURLPrefix = "/doc/";
  /// The newest pages kept; an older page is forgotten (its frame was
  /// reloaded long ago).
  static constexpr size_t Capacity = 64;

  /// Keeps PageText and returns its address (URLPrefix + id).
  std::string Add(const std::string& PageText);
  /// Keeps a document and returns its address (DocumentURLPrefix + id).
  std::string AddDocument(const std::string& PageText);
  /// The page of an address's id (the part after URLPrefix); nothing when
  /// unknown or when the id is a document's.
  std::optional<std::string> Get(const std::string& Id) const;
  /// The document of an id (the part after DocumentURLPrefix); nothing when
  /// unknown or when the id is a program page's.
  std::optional<std::string> GetDocument(const std::string& Id) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  struct TEntry {
    std::string Id, Text;
    bool Document;
  };
  std::string Keep(const std::string& PageText, bool Document);
  std::optional<std::string> Find(const std::string& Id, bool Document) const;
  std::deque<TEntry> pages_;  // oldest first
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
