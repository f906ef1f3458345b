#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::ui {

class View;

// The kinds a layout file may name ("UIView", "UIButton", a screen's own view class) and the
// properties it may set on them. The kit registers its own; later code registers its view
// classes (once, at start-up or before loading the first layout that names them).
// Main thread only.
class ViewKinds {
 public:
  using Factory = std::function<std::shared_ptr<View>()>;
  // Applies a property's JSON value to a view; answers "" or what is wrong with the value.
  using Apply = std::function<std::string(View&, const nlohmann::json&)>;

  static ViewKinds& shared();

  void registerKind(std::string kind, Factory factory);
  template <class T>
  void registerKind(std::string kind) {
    registerKind(std::move(kind), [] { return std::make_shared<T>(); });
  }
  bool hasKind(std::string_view kind) const;
  // A new view of the kind, or null for an unknown kind.
  std::shared_ptr<View> make(std::string_view kind) const;

  // A property `key` for views of class T and its subclasses. A later registration of the same
  // key for a subclass wins for that subclass.
  template <class T>
  void registerProperty(std::string key, std::function<std::string(T&, const nlohmann::json&)> apply) {
    registerProperty(
        std::move(key),
        [](View& v) {
          if constexpr (std::is_same_v<T, View>) {
            (void)v;
            return true;
          } else {
            return dynamic_cast<T*>(&v) != nullptr;
          }
        },
        [apply = std::move(apply)](View& v, const nlohmann::json& value) { return apply(static_cast<T&>(v), value); });
  }
  void registerProperty(std::string key, std::function<bool(View&)> appliesTo, Apply apply);
  // The property that applies to `view`, or null.
  const Apply* property(View& view, std::string_view key) const;

 private:
  ViewKinds();
  struct Kind {
    std::string name;
    Factory factory;
  };
  struct Property {
    std::string key;
    std::function<bool(View&)> appliesTo;
    Apply apply;
  };
  std::vector<Kind> kinds_;
  std::vector<Property> properties_;
};

}  // namespace platform::ui
