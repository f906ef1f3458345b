#pragma once

#include <glib-object.h>

#include <memory>

namespace platform::ui::desktop {

// Owns one reference of a GObject.
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// Takes a new reference (sinking a floating one) of `object`.
template <class T>
GObjectRef<T> retainObject(T* object) {
  return GObjectRef<T>(object ? static_cast<T*>(g_object_ref_sink(object)) : nullptr);
}

// Owns a GLib-allocated string.
struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

}  // namespace platform::ui::desktop
