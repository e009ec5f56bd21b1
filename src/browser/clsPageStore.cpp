// clsPageStore: page texts in memory and the random tokens of the server.
#include "browser/clsPageStore.h"

#include <random>

#include "shell/prg.h"

// Each byte takes the low 8 bits of one random_device draw and is written high nibble first, so
// 0xA7 becomes "a7"; 16 bytes give 32 characters, the form the /page/ and /doc/ routes accept.
std::string RandomToken(size_t Bytes) {
  std::random_device rd;  // /dev/urandom on Linux
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(Bytes * 2);
  for (size_t i = 0; i < Bytes; ++i) {
    unsigned b = rd() & 0xFF;
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// The id is drawn before the lock is taken; the new entry goes to the back, and the oldest are
// dropped until Capacity is met, so the 65th Keep forgets the first page.
std::string TPageStore::Keep(const std::string& PageText, bool Document) {
  std::string id = RandomToken(16);
  std::lock_guard<std::mutex> lock(mutex_);
  pages_.push_back(TEntry{id, PageText, Document});
  while (pages_.size() > Capacity) pages_.pop_front();
  return id;
}

// Only the first entry with the id counts: when its kind differs from Document the answer is
// nothing, so a page's id asked for as a document is never found.
std::optional<std::string> TPageStore::Find(const std::string& Id, bool Document) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const TEntry& e : pages_)
    if (e.Id == Id) return e.Document == Document ? std::optional<std::string>(e.Text) : std::nullopt;
  return std::nullopt;
}

std::string TPageStore::Add(const std::string& PageText) { return URLPrefix + Keep(PageText, false); }

std::string TPageStore::AddDocument(const std::string& PageText) { return DocumentURLPrefix + Keep(PageText, true); }

std::optional<std::string> TPageStore::Get(const std::string& Id) const { return Find(Id, false); }

std::optional<std::string> TPageStore::GetDocument(const std::string& Id) const { return Find(Id, true); }

void TPageStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  pages_.clear();
}

TPageStore& PageStore() {
  static TPageStore store;
  return store;
}

std::string InjectFrameScript(const std::string& PageText, const std::string& ScriptURL) {
  const std::string tag = "<script type=\"module\" src=\"" + ScriptURL + "\"></script>";
  // A match counts as the head only when '>' or whitespace follows "<head"; otherwise the search
  // goes on five bytes later, skipping "<header".
  size_t head = PosText("<head", PageText);
  // "<header" is not the document head.
  while (head != std::string::npos && head + 5 < PageText.size() && PageText[head + 5] != '>' &&
         PageText[head + 5] != ' ' && PageText[head + 5] != '\t' && PageText[head + 5] != '\r' &&
         PageText[head + 5] != '\n')
    head = PosText("<head", PageText, head + 5);
  if (head != std::string::npos) {
    size_t close = PageText.find('>', head);
    if (close != std::string::npos) return PageText.substr(0, close + 1) + tag + PageText.substr(close + 1);
  }
  // Nothing may come before a doctype, or the page falls into quirks mode.
  size_t start = 0;
  while (start < PageText.size() && static_cast<unsigned char>(PageText[start]) <= ' ') ++start;
  if (PosText("<!doctype", PageText, start) == start) {
    size_t close = PageText.find('>', start);
    if (close != std::string::npos) return PageText.substr(0, close + 1) + tag + PageText.substr(close + 1);
  }
  // With neither a head nor a doctype, the tag is put in front of the whole page.
  return tag + PageText;
}
