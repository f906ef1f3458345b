#pragma once

#include <atomic>
#include <cstdint>

// Base of the engine's reference-counted objects. An object starts with one reference;
// the release that drops the last one destroys it. Counts change atomically because
// objects are retained and released on different threads.
class QVObject {
 public:
  QVObject() = default;
  QVObject(const QVObject&) = delete;
  QVObject& operator=(const QVObject&) = delete;

  QVObject* retain();
  void release();

 protected:
  virtual ~QVObject() = 0;

 private:
  std::atomic<int32_t> refCount_{1};
};
