#pragma once

#include <memory>

#include "platform/Mutex.h"

// A first-in first-out queue of owned items, safe between threads. Nodes that
// leave the queue are kept on a short spare list (m_nMaxCacheSize) so that a
// busy queue does not allocate a node per item.
template <typename T>
class CSafeQuence {
 public:
  explicit CSafeQuence(int maxCacheSize = 5) : m_nMaxCacheSize(maxCacheSize) {}
  ~CSafeQuence() {
    ClearAll();
    FreeChain(std::move(m_pCacheList));
  }
  CSafeQuence(const CSafeQuence&) = delete;
  CSafeQuence& operator=(const CSafeQuence&) = delete;

  // Appends an item; a null item is ignored.
  void PushTail(std::unique_ptr<T> item) {
    if (!item) return;
    platform::MutexLock lock(m_oLock);
    Append(std::move(item));
  }

  // Appends only while fewer than `limit` items are queued, testing and
  // appending under one lock. False (and the item destroyed) otherwise.
  bool PushTailIfFewer(std::unique_ptr<T> item, int limit) {
    if (!item) return false;
    platform::MutexLock lock(m_oLock);
    if (m_nNodeCount >= limit) return false;
    Append(std::move(item));
    return true;
  }

  // The oldest item, or null when the queue is empty.
  std::unique_ptr<T> PopHead() {
    platform::MutexLock lock(m_oLock);
    if (!m_pHead) return nullptr;
    std::unique_ptr<STURCT_NODE> node = std::move(m_pHead);
    m_pHead = std::move(node->pNext);
    if (!m_pHead) m_pTail = nullptr;
    --m_nNodeCount;
    std::unique_ptr<T> item = std::move(node->pItem);
    Recycle(std::move(node));
    return item;
  }

  // Destroys every queued item.
  void ClearAll() {
    platform::MutexLock lock(m_oLock);
    while (m_pHead) {
      std::unique_ptr<STURCT_NODE> node = std::move(m_pHead);
      m_pHead = std::move(node->pNext);
      node->pItem.reset();
      Recycle(std::move(node));
    }
    m_pTail = nullptr;
    m_nNodeCount = 0;
  }

  int GetCount() {
    platform::MutexLock lock(m_oLock);
    return m_nNodeCount;
  }

 private:
  struct STURCT_NODE {
    std::unique_ptr<T> pItem;
    std::unique_ptr<STURCT_NODE> pNext;
  };

  void Append(std::unique_ptr<T> item) REQUIRES(m_oLock) {
    std::unique_ptr<STURCT_NODE> node = TakeSpare();
    node->pItem = std::move(item);
    STURCT_NODE* raw = node.get();
    if (m_pTail) {
      m_pTail->pNext = std::move(node);
    } else {
      m_pHead = std::move(node);
    }
    m_pTail = raw;
    ++m_nNodeCount;
  }

  std::unique_ptr<STURCT_NODE> TakeSpare() {
    platform::MutexLock lock(m_oCacheLock);
    if (!m_pCacheList) return std::make_unique<STURCT_NODE>();
    std::unique_ptr<STURCT_NODE> node = std::move(m_pCacheList);
    m_pCacheList = std::move(node->pNext);
    --m_nCacheCount;
    return node;
  }

  void Recycle(std::unique_ptr<STURCT_NODE> node) {
    platform::MutexLock lock(m_oCacheLock);
    if (m_nCacheCount >= m_nMaxCacheSize) return;  // freed here
    node->pNext = std::move(m_pCacheList);
    m_pCacheList = std::move(node);
    ++m_nCacheCount;
  }

  // Unlinks a chain node by node, so a long chain cannot exhaust the stack
  // through nested destructors.
  static void FreeChain(std::unique_ptr<STURCT_NODE> node) {
    while (node) node = std::move(node->pNext);
  }

  platform::Mutex m_oLock;
  int m_nNodeCount GUARDED_BY(m_oLock) = 0;
  std::unique_ptr<STURCT_NODE> m_pHead GUARDED_BY(m_oLock);
  STURCT_NODE* m_pTail GUARDED_BY(m_oLock) = nullptr;
  // The spare nodes, under a lock of their own (taken inside m_oLock or alone).
  platform::Mutex m_oCacheLock ACQUIRED_AFTER(m_oLock);
  std::unique_ptr<STURCT_NODE> m_pCacheList GUARDED_BY(m_oCacheLock);
  int m_nCacheCount GUARDED_BY(m_oCacheLock) = 0;
  const int m_nMaxCacheSize;
};
