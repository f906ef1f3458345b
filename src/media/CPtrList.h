#pragma once

#include <memory>
#include <vector>

#include "platform/Mutex.h"

struct CPtrListNode;
using POSITION = CPtrListNode*;

// A doubly linked list of untyped pointers with its own plain lock. Every operation takes
// the lock once, so a caller may step through the list with GetHeadPosition/GetNext
// while other threads add and remove (the caller keeps the node it stands on alive).
class CPtrList {
 public:
  explicit CPtrList(int blockSize = 10);
  ~CPtrList();
  CPtrList(const CPtrList&) = delete;
  CPtrList& operator=(const CPtrList&) = delete;

  POSITION AddTail(void* data);
  // Data of the first node, removed from the list; null when the list is empty.
  void* RemoveHead();
  // Unlinks the node at position and moves position to the node that followed it.
  void RemoveAt(POSITION& position);
  // Empties the list and frees the node cache.
  void RemoveAll();

  POSITION GetHeadPosition();
  // Data at position, moving position to the following node (null after the last).
  void* GetNext(POSITION& position);
  int GetCount();
  bool IsEmpty() { return GetCount() == 0; }

 private:
  static constexpr size_t kNodeCacheLimit = 5;

  void RemoveAtLocked(POSITION& position) REQUIRES(lock_);
  std::unique_ptr<CPtrListNode> TakeNode() REQUIRES(lock_);
  void KeepNode(std::unique_ptr<CPtrListNode> node) REQUIRES(lock_);

  platform::Mutex lock_;
  std::unique_ptr<CPtrListNode> head_ GUARDED_BY(lock_);
  CPtrListNode* tail_ GUARDED_BY(lock_) = nullptr;
  int count_ GUARDED_BY(lock_) = 0;
  [[maybe_unused]] int blockSize_;  // kept for the constructor's signature, not used
  std::vector<std::unique_ptr<CPtrListNode>> cache_ GUARDED_BY(lock_);
};
