/*
 * Checks the order, the positions and the count of a list of untyped pointers while items are
 * appended and removed. The items stay owned by the tests; the list only holds their addresses.
 */
#include "media/CPtrList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// GetNext hands back the item and moves pos to the following node, which is null after the tail
// and ends the loop.
std::vector<int> Contents(CPtrList& list) {
  std::vector<int> out;
  for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(*static_cast<int*>(list.GetNext(pos)));
  return out;
}

TEST(CPtrList, KeepsInsertionOrderAndRemovesFromTheHead) {
  int v[3] = {1, 2, 3};
  CPtrList list(10);
  // The reference matters: a by-value loop variable would put the address of a temporary copy in
  // the list.
  for (int& x : v) list.AddTail(&x);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.RemoveHead(), &v[0]);
  EXPECT_EQ(Contents(list), (std::vector<int>{2, 3}));
  EXPECT_EQ(list.RemoveHead(), &v[1]);
  EXPECT_EQ(list.RemoveHead(), &v[2]);
  EXPECT_EQ(list.RemoveHead(), nullptr);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(CPtrList, RemoveAtMovesToTheFollowingNode) {
  int v[3] = {1, 2, 3};
  CPtrList list(10);
  list.AddTail(&v[0]);
  POSITION middle = list.AddTail(&v[1]);
  POSITION last = list.AddTail(&v[2]);

  // RemoveAt changes its argument, so it works on a copy and middle keeps its old value.
  POSITION pos = middle;
  list.RemoveAt(pos);
  EXPECT_EQ(pos, last);
  EXPECT_EQ(Contents(list), (std::vector<int>{1, 3}));

  list.RemoveAt(pos);
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(Contents(list), (std::vector<int>{1}));
  // The tail is right after removing the last node: appending still works.
  list.AddTail(&v[2]);
  EXPECT_EQ(Contents(list), (std::vector<int>{1, 3}));

  pos = list.GetHeadPosition();
  list.RemoveAt(pos);
  // No step in between: the first removal has already moved pos to the second node.
  list.RemoveAt(pos);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(CPtrList, ReusesNodesAndEmptiesOnRemoveAll) {
  int x = 7;
  CPtrList list(10);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 8; ++i) list.AddTail(&x);
    EXPECT_EQ(list.GetCount(), 8);
    // An empty list answers null, which ends the loop; this works because no stored pointer is
    // null.
    while (list.RemoveHead()) {
    }
  }
  for (int i = 0; i < 4; ++i) list.AddTail(&x);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

}  // namespace
