// IdList: the modules' keyed store of (number, record) entries.
//
// Entries stay in insertion order, which every "for each item" walk follows. Adding a number
// that is present replaces its record in place (it keeps its position); a new number goes to
// the tail. An index makes lookup by number constant-time, so stores of tens of thousands of
// items are never walked to find one: small numbers (the usual 1, 2, 3, ...) are found by
// position in a table no more than a few times the store's size, others through a hash map.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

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
    if (Record* found = find(number)) return *found = std::move(record);
    entries_.push_back(Entry{number, std::move(record)});
    index(number, std::prev(entries_.end()));
    return entries_.back().record;
  }

  // Like add, but a new entry is placed before the first larger number, so a list filled
  // only this way stays in ascending order (the camera store).
  Record& addSorted(Number number, Record record) {
    if (Record* found = find(number)) return *found = std::move(record);
    auto pos = entries_.begin();
    while (pos != entries_.end() && pos->number < number) ++pos;
    auto inserted = entries_.insert(pos, Entry{number, std::move(record)});
    index(number, inserted);
    return inserted->record;
  }

  // The record stored under `number`, or null.
  Record* find(Number number) {
    const iterator* at = slot(number);
    return at ? &(*at)->record : nullptr;
  }
  const Record* find(Number number) const { return const_cast<IdList*>(this)->find(number); }
  bool contains(Number number) const { return find(number) != nullptr; }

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
    const iterator* at = slot(number);
    if (!at) return false;
    erase(*at);
    return true;
  }

  // Unlinks the entry at `it` (for removal while walking); returns the next entry.
  iterator erase(iterator it) {
    if (InTable(it->number) && table_[static_cast<std::size_t>(it->number)].used) {
      table_[static_cast<std::size_t>(it->number)].used = false;
    } else {  // numbers beyond the table when they came stay in the map after it grows
      others_.erase(it->number);
    }
    return entries_.erase(it);
  }

  void clear() {
    entries_.clear();
    table_.clear();
    others_.clear();
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  struct Slot {
    iterator at;
    bool used = false;
  };
  // The table grows to hold numbers below this many times the store's size (and below a floor).
  static constexpr std::size_t kTableSpread = 4, kTableFloor = 1024;

  bool InTable(Number number) const { return number >= 0 && static_cast<std::size_t>(number) < table_.size(); }

  // Where the entry of `number` is, or null when there is none.
  iterator* slot(Number number) {
    if (InTable(number)) {
      Slot& s = table_[static_cast<std::size_t>(number)];
      if (s.used) return &s.at;
    }
    if (others_.empty()) return nullptr;
    auto found = others_.find(number);
    return found != others_.end() ? &found->second : nullptr;
  }

  // Records where a new entry is: in the table when its number fits or the table may grow to
  // hold it, else in the hash map.
  void index(Number number, iterator at) {
    const std::size_t limit = std::max(kTableFloor, kTableSpread * entries_.size());
    if (number >= 0 && static_cast<std::size_t>(number) >= table_.size() && static_cast<std::size_t>(number) < limit) {
      table_.resize(std::min(limit, std::max(static_cast<std::size_t>(number) + 1, 2 * table_.size())));
    }
    if (InTable(number)) {
      table_[static_cast<std::size_t>(number)] = {at, true};
    } else {
      others_.emplace(number, at);
    }
  }

  std::list<Entry> entries_;
  std::vector<Slot> table_;                       // by number, for small numbers
  std::unordered_map<Number, iterator> others_;  // numbers beyond the table when they came
};

}  // namespace zarvo
