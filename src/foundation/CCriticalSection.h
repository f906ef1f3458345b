#pragma once

#include <mutex>

// A recursive mutex: the thread that holds it may lock it again. Lock and
// Unlock pair explicitly; CCriticalAutoLock pairs them by scope. The lower-case
// forms make it usable with the standard lock guards too.
class CCriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Lock() { m_hMutex.lock(); }
  void Unlock() { m_hMutex.unlock(); }

  void lock() { Lock(); }
  void unlock() { Unlock(); }
  bool try_lock() { return m_hMutex.try_lock(); }

 private:
  std::recursive_mutex m_hMutex;
};

// Locks a CCriticalSection for the life of the scope.
class CCriticalAutoLock {
 public:
  explicit CCriticalAutoLock(CCriticalSection& section) : section_(section) { section_.Lock(); }
  explicit CCriticalAutoLock(CCriticalSection* section) : CCriticalAutoLock(*section) {}
  ~CCriticalAutoLock() { section_.Unlock(); }
  CCriticalAutoLock(const CCriticalAutoLock&) = delete;
  CCriticalAutoLock& operator=(const CCriticalAutoLock&) = delete;

 private:
  CCriticalSection& section_;
};
