// Owning handles for GLib, GObject and WebKit references, so every reference the shell takes is
// released on every path.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace zelvra {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};

// Holds one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns ("transfer full").
template <typename T>
GObjectPtr<T> adopt_object(T* object) {
  return GObjectPtr<T>(object);
}

// Takes a new reference to an object the caller does not own ("transfer none").
template <typename T>
GObjectPtr<T> ref_object(T* object) {
  if (object) g_object_ref(object);
  return GObjectPtr<T>(object);
}

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};

// A string or block allocated by GLib.
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// Collects a GError from a call that reports one through GError**.
class GErrorOut {
 public:
  GErrorOut() = default;
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() {
    if (error_) g_error_free(error_);
  }
  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ && error_->message ? error_->message : ""; }

 private:
  GError* error_ = nullptr;
};

}  // namespace zelvra
