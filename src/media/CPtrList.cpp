/*
 * Implements the list with nodes that each own their successor, so head_ owns the whole chain
 * while tail_ and the back links only observe. The stored data pointers are never deleted here;
 * they stay the caller's concern. Removed nodes go to a small cache that AddTail draws from.
 */
#include "media/CPtrList.h"

struct CPtrListNode {
  std::unique_ptr<CPtrListNode> next;
  CPtrListNode* previous = nullptr;
  void* data = nullptr;
};

CPtrList::CPtrList(int blockSize) : blockSize_(blockSize) { cache_.reserve(kNodeCacheLimit); }

CPtrList::~CPtrList() { RemoveAll(); }

// A cached node comes back at the same address, so a position kept after its removal may later
// name a different element.
std::unique_ptr<CPtrListNode> CPtrList::TakeNode() {
  if (cache_.empty()) return std::make_unique<CPtrListNode>();
  auto node = std::move(cache_.back());
  cache_.pop_back();
  return node;
}

void CPtrList::KeepNode(std::unique_ptr<CPtrListNode> node) {
  if (cache_.size() >= kNodeCacheLimit) return;  // node is freed here
  node->next.reset();
  node->previous = nullptr;
  node->data = nullptr;
  cache_.push_back(std::move(node));
}

POSITION CPtrList::AddTail(void* data) {
  platform::MutexLock guard(lock_);
  auto node = TakeNode();
  node->data = data;
  node->previous = tail_;
  // Taken before the node is moved into the chain, since node is null after that.
  CPtrListNode* raw = node.get();
  if (tail_) {
    tail_->next = std::move(node);
  } else {
    head_ = std::move(node);
  }
  tail_ = raw;
  ++count_;
  return raw;
}

void* CPtrList::RemoveHead() {
  platform::MutexLock guard(lock_);
  if (!head_) return nullptr;
  POSITION position = head_.get();
  void* data = position->data;
  RemoveAtLocked(position);
  return data;
}

void CPtrList::RemoveAt(POSITION& position) {
  platform::MutexLock guard(lock_);
  RemoveAtLocked(position);
}

void CPtrList::RemoveAtLocked(POSITION& position) {
  if (!position) return;
  CPtrListNode* node = position;
  CPtrListNode* following = node->next.get();
  // The pointer that owns this node: the predecessor's next, or head_ for the first node.
  std::unique_ptr<CPtrListNode>& owner = node->previous ? node->previous->next : head_;
  // The node is moved out before its owner is overwritten; otherwise that assignment would free
  // the node still in use.
  std::unique_ptr<CPtrListNode> taken = std::move(owner);
  owner = std::move(taken->next);
  if (following) {
    following->previous = node->previous;
  } else {
    tail_ = node->previous;
  }
  --count_;
  KeepNode(std::move(taken));
  position = following;
}

void CPtrList::RemoveAll() {
  platform::MutexLock guard(lock_);
  // Unlink iteratively so a long list does not recurse through its destructors.
  while (head_) head_ = std::move(head_->next);
  tail_ = nullptr;
  count_ = 0;
  cache_.clear();
}

POSITION CPtrList::GetHeadPosition() {
  platform::MutexLock guard(lock_);
  return head_.get();
}

void* CPtrList::GetNext(POSITION& position) {
  platform::MutexLock guard(lock_);
  if (!position) return nullptr;
  // Null data looks the same as the end of the list, so a loop should test the position instead.
  void* data = position->data;
  position = position->next.get();
  return data;
}

int CPtrList::GetCount() {
  platform::MutexLock guard(lock_);
  return count_;
}
