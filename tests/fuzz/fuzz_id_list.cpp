// Drives the keyed store and the checklist with arbitrary operations and checks them against
// a plain model after every step.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "core/id_list.h"

namespace {

// The reference model is a vector kept in list order with linear lookup. IdList's contents, order
// and positions are all checked against it.
struct Model {
  std::vector<std::pair<int, int>> entries;  // in list order
  std::pair<int, int>* find(int n) {
    for (auto& e : entries) {
      if (e.first == n) return &e;
    }
    return nullptr;
  }
};

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zarvo::InitCoreData();
  zarvo::IdList<int> list;
  Model model;
  // Each step takes three bytes, and one or two trailing bytes are ignored. With size 7, for
  // example, steps run at offsets 0 and 3 only.
  for (std::size_t i = 0; i + 3 <= size; i += 3) {
    int op = data[i] % 5;
    int number = static_cast<std::int8_t>(data[i + 1]);  // few distinct numbers, many collisions
    int value = data[i + 2];
    switch (op) {
      case 0:
        list.add(number, value);
        // Adding a number that already exists replaces its value in place and keeps its position.
        if (auto* e = model.find(number)) {
          e->second = value;
        } else {
          model.entries.push_back({number, value});
        }
        break;
      case 1: {
        bool removed = list.remove(number);
        auto* e = model.find(number);
        Check(removed == (e != nullptr));
        // Erasing from the vector keeps the remaining entries in order, as the list must.
        if (e != nullptr) model.entries.erase(model.entries.begin() + (e - model.entries.data()));
        break;
      }
      case 2: {
        const int* found = list.find(number);
        auto* e = model.find(number);
        Check((found != nullptr) == (e != nullptr));
        if (found != nullptr) Check(*found == e->second);
        break;
      }
      case 3:
        // The index number * 37 + value spans -4736 to 4954, so negative and large indices both
        // reach EnsureChecklistEntry. The entry is touched only when that call succeeds.
        if (zarvo::EnsureChecklistEntry(number * 37 + value, value % 64)) {
          zarvo::ChecklistEntry& entry = zarvo::GetCoreData()->checklist[number * 37 + value];
          Check(entry.stringCapacity >= value % 64);
          // Writing all stringCapacity bytes plus the terminator after them lets the sanitizers
          // catch a buffer shorter than capacity plus one.
          std::memset(entry.string, 'x', static_cast<std::size_t>(entry.stringCapacity));
          entry.string[entry.stringCapacity] = 0;
        }
        break;
      default:
        // positionOf must equal the entry's index in the model, or -1 when the number is absent.
        Check(list.positionOf(number) == (model.find(number) ? model.find(number) - model.entries.data() : -1));
        break;
    }
  }
  Check(list.size() == model.entries.size());
  std::size_t k = 0;
  // Iteration must visit entries in the model's order with matching numbers and records.
  for (const auto& e : list) {
    Check(e.number == model.entries[k].first && e.record == model.entries[k].second);
    ++k;
  }
  return 0;
}
