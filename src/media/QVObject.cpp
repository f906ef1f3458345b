#include "media/QVObject.h"

QVObject::~QVObject() = default;

QVObject* QVObject::retain() {
  refCount_.fetch_add(1, std::memory_order_relaxed);
  return this;
}

void QVObject::release() {
  // acq_rel: the destroying thread must see every write made before other releases.
  if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}
