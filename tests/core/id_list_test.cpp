/*
 * Checks IdList, a list of records keyed by an int number that iterates in the order nodes were
 * added. add replaces the record of an existing number where it stands. remove and erase unlink
 * nodes. addSorted keeps the numbers ascending with no repeats.
 */
#include "core/id_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarvo {
namespace {

// Collects the numbers in iteration order, which is what each order check compares against.
template <class R>
std::vector<int> Numbers(const IdList<R>& list) {
  std::vector<int> numbers;
  for (const auto& e : list) numbers.push_back(e.number);
  return numbers;
}

TEST(IdList, KeepsInsertionOrderAndReplacesInPlace) {
  IdList<std::string> list;
  list.add(5, "five");
  list.add(2, "two");
  list.add(9, "nine");
  list.add(2, "TWO");  // replaced where it stands, not moved to the tail
  EXPECT_EQ(Numbers(list), (std::vector<int>{5, 2, 9}));
  EXPECT_EQ(*list.find(2), "TWO");
  EXPECT_EQ(list.size(), 3u);
  // positionOf counts from 0 along the list and gives -1 for a number that is absent.
  EXPECT_EQ(list.positionOf(9), 2);
  EXPECT_EQ(list.positionOf(7), -1);
}

// The unsorted list 10, 30, 20: adding 20 again must find the existing node even though
// 20 lies between the first two numbers; a second node with number 20 would be a corrupted
// store (two records under one number).
TEST(IdList, ExistingNumberIsReplacedEvenWhenTheListIsUnsorted) {
  IdList<int> list;
  list.add(10, 1);
  list.add(30, 3);
  list.add(20, 2);
  list.add(20, 22);
  EXPECT_EQ(Numbers(list), (std::vector<int>{10, 30, 20}));
  EXPECT_EQ(*list.find(20), 22);
}

TEST(IdList, RemoveUnlinksAndReaddingAppendsAtTheTail) {
  IdList<std::unique_ptr<int>> list;
  list.add(1, std::make_unique<int>(1));
  list.add(2, std::make_unique<int>(2));
  list.add(3, std::make_unique<int>(3));
  EXPECT_TRUE(list.remove(1));
  // A second remove of the same number finds nothing and returns false.
  EXPECT_FALSE(list.remove(1));
  EXPECT_EQ(list.find(1), nullptr);
  // After removal, adding number 1 again places it at the tail, not in its old position.
  list.add(1, std::make_unique<int>(10));
  EXPECT_EQ(Numbers(list), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(**list.find(1), 10);
}

TEST(IdList, EraseWhileWalking) {
  IdList<int> list;
  for (int n = 1; n <= 6; ++n) list.add(n, n);
  for (auto it = list.begin(); it != list.end();) {
    // erase returns the iterator after the removed node, so std::next is used only when the node
    // is kept.
    it = (it->number % 2 == 0) ? list.erase(it) : std::next(it);
  }
  EXPECT_EQ(Numbers(list), (std::vector<int>{1, 3, 5}));
  EXPECT_FALSE(list.contains(2));
  EXPECT_TRUE(list.contains(3));
}

TEST(IdList, SortedAddsKeepAscendingOrder) {
  IdList<int> cameras;
  // The second 3 adds no node, which leaves four entries in ascending order.
  for (int n : {3, 0, 7, 1, 3}) cameras.addSorted(n, n * 10);
  EXPECT_EQ(Numbers(cameras), (std::vector<int>{0, 1, 3, 7}));
  EXPECT_EQ(*cameras.find(3), 30);
}

TEST(IdList, ExtremeNumbers) {
  IdList<int> list;
  // The two int extremes, 0 and -1, are stored and found as ordinary keys, and clear then empties
  // the list.
  list.add(INT32_MIN, 1);
  list.add(INT32_MAX, 2);
  list.add(0, 3);
  list.add(-1, 4);
  EXPECT_EQ(*list.find(INT32_MIN), 1);
  EXPECT_EQ(*list.find(INT32_MAX), 2);
  EXPECT_EQ(*list.find(-1), 4);
  list.clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.find(0), nullptr);
}

}  // namespace
}  // namespace zarvo
