#pragma once

#include <utility>

// Owns one reference of a QVObject-derived object: releases it when reset or destroyed.
// Adopt() takes a reference the caller already holds; Retain() takes a new one.
template <class T>
class QVRef {
 public:
  QVRef() = default;
  static QVRef Adopt(T* object) { return QVRef(object); }
  static QVRef Retain(T* object) {
    if (object) object->retain();
    return QVRef(object);
  }
  QVRef(const QVRef& other) : object_(other.object_) {
    if (object_) object_->retain();
  }
  QVRef(QVRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  QVRef& operator=(QVRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~QVRef() { reset(); }

  void reset() {
    if (T* object = std::exchange(object_, nullptr)) object->release();
  }
  // Hands the reference to the caller.
  [[nodiscard]] T* take() { return std::exchange(object_, nullptr); }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit QVRef(T* object) : object_(object) {}
  T* object_ = nullptr;
};
