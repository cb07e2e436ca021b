// IdList: the modules' keyed store of (number, record) entries.
//
// Entries stay in insertion order, which every "for each item" walk follows. Adding a number
// that is present replaces its record in place (it keeps its position); a new number goes to
// the tail. An index makes lookup by number constant-time, so stores of tens of thousands of
// items are never walked to find one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>

namespace zarvo {

template <class Record>
class IdList {
 public:
  using Number = std::int32_t;
  struct Entry {
    Number number;
    Record record;
  };
  using iterator = typename std::list<Entry>::iterator;
  using const_iterator = typename std::list<Entry>::const_iterator;

  // Stores `record` under `number`: replaces the record in place when the number is present,
  // else appends a new entry at the tail. Returns the stored record.
  Record& add(Number number, Record record) {
    if (auto found = index_.find(number); found != index_.end()) {
      found->second->record = std::move(record);
      return found->second->record;
    }
    entries_.push_back(Entry{number, std::move(record)});
    index_.emplace(number, std::prev(entries_.end()));
    return entries_.back().record;
  }

  // Like add, but a new entry is placed before the first larger number, so a list filled
  // only this way stays in ascending order (the camera store).
  Record& addSorted(Number number, Record record) {
    if (auto found = index_.find(number); found != index_.end()) {
      found->second->record = std::move(record);
      return found->second->record;
    }
    auto pos = entries_.begin();
    while (pos != entries_.end() && pos->number < number) ++pos;
    auto inserted = entries_.insert(pos, Entry{number, std::move(record)});
    index_.emplace(number, inserted);
    return inserted->record;
  }

  // The record stored under `number`, or null.
  Record* find(Number number) {
    auto found = index_.find(number);
    return found != index_.end() ? &found->second->record : nullptr;
  }
  const Record* find(Number number) const {
    auto found = index_.find(number);
    return found != index_.end() ? &found->second->record : nullptr;
  }
  bool contains(Number number) const { return index_.count(number) != 0; }

  // Position of `number` counted from the head (0-based), or -1. Walks the list.
  int positionOf(Number number) const {
    int position = 0;
    for (const Entry& e : entries_) {
      if (e.number == number) return position;
      ++position;
    }
    return -1;
  }

  // Unlinks the entry of `number` and destroys its record; false when there was none.
  bool remove(Number number) {
    auto found = index_.find(number);
    if (found == index_.end()) return false;
    entries_.erase(found->second);
    index_.erase(found);
    return true;
  }

  // Unlinks the entry at `it` (for removal while walking); returns the next entry.
  iterator erase(iterator it) {
    index_.erase(it->number);
    return entries_.erase(it);
  }

  void clear() {
    entries_.clear();
    index_.clear();
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::list<Entry> entries_;
  std::unordered_map<Number, iterator> index_;
};

}  // namespace zarvo
