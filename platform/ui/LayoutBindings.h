#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

// The object a layout file is loaded for: a controller (its view comes from the file) or a view
// (an entry marked "owner" in the file stands for it). Exactly one is set.
struct LayoutOwner {
  std::shared_ptr<ViewController> controller;
  std::shared_ptr<View> view;

  template <class T>
  std::shared_ptr<T> as() const {
    if constexpr (std::is_base_of_v<ViewController, T>) {
      return std::dynamic_pointer_cast<T>(controller);
    } else {
      static_assert(std::is_base_of_v<View, T>, "layout owners are controllers or views");
      return std::dynamic_pointer_cast<T>(view);
    }
  }
};

// The outlets and actions that layout files may name for one owner class, declared once in
// one table per class:
//
//   const ui::LayoutBindings& MyScreen::layoutBindings() const {
//     static const ui::LayoutBindings table = ui::LayoutBindings::of<MyScreen>()
//         .including(BaseScreen::layoutBindings())
//         .outlet("titleLabel", &MyScreen::titleLabel)      // std::shared_ptr<Label> member
//         .action("onClickedBack:", &MyScreen::onClickedBack);  // void () or void (Control&)
//     return table;
//   }
//
// An outlet member is a std::shared_ptr<T> or std::weak_ptr<T> of any view class; binding checks
// the loaded object's class. Actions are wired to controls with the owner as a weak target.
class LayoutBindings {
 public:
  enum class BindResult { Bound, WrongClass, WrongOwner };
  // Checks that the outlet takes `object` and, when `bind`, stores it.
  using OutletSetter = std::function<BindResult(const LayoutOwner&, const std::shared_ptr<View>&, bool bind)>;
  // Checks that the owner has the action and, when `wire`, adds it to `control` for `events`,
  // the owner held weakly.
  using ActionWirer =
      std::function<bool(const LayoutOwner&, Control& control, const std::string& name, unsigned events, bool wire)>;

  struct Outlet {
    std::string name;
    OutletSetter set;
  };
  struct ActionEntry {
    std::string name;
    ActionWirer wire;
  };

  template <class Owner>
  class Builder;

  template <class Owner>
  static Builder<Owner> of();

  const Outlet* outlet(std::string_view name) const;
  const ActionEntry* action(std::string_view name) const;
  bool empty() const { return outlets_.empty() && actions_.empty(); }

 private:
  std::vector<Outlet> outlets_;
  std::vector<ActionEntry> actions_;
};

template <class Owner>
class LayoutBindings::Builder {
 public:
  // Everything a base class declared (its member pointers work on this owner too).
  Builder& including(const LayoutBindings& base) {
    for (const auto& o : base.outlets_) table_.outlets_.push_back(o);
    for (const auto& a : base.actions_) table_.actions_.push_back(a);
    return *this;
  }

  template <class T, class C>
  Builder& outlet(std::string name, std::shared_ptr<T> C::*member) {
    static_assert(std::is_base_of_v<C, Owner>, "the member belongs to the owner");
    table_.outlets_.push_back(
        {std::move(name), [member](const LayoutOwner& owner, const std::shared_ptr<View>& object, bool bind) {
           auto self = owner.as<Owner>();
           if (!self) return BindResult::WrongOwner;
           auto typed = std::dynamic_pointer_cast<T>(object);
           if (!typed) return BindResult::WrongClass;
           if (bind) (*self).*member = std::move(typed);
           return BindResult::Bound;
         }});
    return *this;
  }

  template <class T, class C>
  Builder& outlet(std::string name, std::weak_ptr<T> C::*member) {
    static_assert(std::is_base_of_v<C, Owner>, "the member belongs to the owner");
    table_.outlets_.push_back(
        {std::move(name), [member](const LayoutOwner& owner, const std::shared_ptr<View>& object, bool bind) {
           auto self = owner.as<Owner>();
           if (!self) return BindResult::WrongOwner;
           auto typed = std::dynamic_pointer_cast<T>(object);
           if (!typed) return BindResult::WrongClass;
           if (bind) (*self).*member = typed;
           return BindResult::Bound;
         }});
    return *this;
  }

  // `method` is a member of the owner (or a base) taking nothing or the sending control.
  template <class M>
  Builder& action(std::string name, M method);

  operator LayoutBindings() const { return table_; }  // NOLINT: the table is the builder's result

 private:
  LayoutBindings table_;
};

template <class Owner>
LayoutBindings::Builder<Owner> LayoutBindings::of() {
  return Builder<Owner>();
}

template <class Owner>
template <class M>
LayoutBindings::Builder<Owner>& LayoutBindings::Builder<Owner>::action(std::string name, M method) {
  table_.actions_.push_back({std::move(name), [method](const LayoutOwner& owner, Control& control,
                                                       const std::string& selector, unsigned events, bool wire) {
                               auto self = owner.as<Owner>();
                               if (!self) return false;
                               if (wire) control.addTarget(self, selector, method, events);
                               return true;
                             }});
  return *this;
}

}  // namespace platform::ui
