// clsHash: THash, a sorted list of text keys each with one record.
// Keys are compared without regard to ASCII letter case; the order is text
// order ("1" < "10" < "2"). The list owns its records (by value).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shell/prg.h"

template <typename T>
class THash {
 public:
  THash() = default;

  // The record of Key, or nullptr. The pointer stays valid until the next Put
  // of a new key.
  T* Find(const std::string& Key) {
    size_t i;
    return Search(Key, i) ? &items_[i].second : nullptr;
  }
  const T* Find(const std::string& Key) const {
    size_t i;
    return Search(Key, i) ? &items_[i].second : nullptr;
  }
  // Adds the key, or replaces the record of an existing key.
  void Put(const std::string& Key, T Record) {
    size_t i;
    if (Search(Key, i)) items_[i].second = std::move(Record);
    else
      items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::make_pair(Key, std::move(Record)));
  }
  size_t Count() const { return items_.size(); }
  const std::string& KeyAt(size_t i) const { return items_[i].first; }
  T& At(size_t i) { return items_[i].second; }
  const T& At(size_t i) const { return items_[i].second; }
  void Clear() { items_.clear(); }

 private:
  // Binary search; on a miss, i is the insertion position.
  bool Search(const std::string& Key, size_t& i) const {
    size_t lo = 0, hi = items_.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      int c = CompareText(items_[mid].first, Key);
      if (c < 0) lo = mid + 1;
      else if (c > 0)
        hi = mid;
      else {
        i = mid;
        return true;
      }
    }
    i = lo;
    return false;
  }

  std::vector<std::pair<std::string, T>> items_;
};
