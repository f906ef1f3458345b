/*
 * Checks how ObservableProperty reports changes to its observers. A set() call delivers the old
 * and new value to each registered observer before it returns, even when the value is the same or
 * null. The tests write what each observer hears into a list of strings, so that one comparison
 * covers the number of calls, their order and their arguments. They also change the observer list,
 * or set the property again, while a delivery is still under way.
 */
#include "platform/ObservableProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::ObservableProperty;

namespace {

struct MicUser {
  std::string userId;
};
using MicUserPtr = std::shared_ptr<const MicUser>;

// Null becomes "nil", so a change to or from no user still shows in the trace: set(nullptr) after
// b gives "200->nil".
std::string idOf(const MicUserPtr& p) { return p ? p->userId : "nil"; }

TEST(ObservableProperty, ObserversGetOldAndNewInsideTheSetterAlsoUnchangedAndNull) {
  ObservableProperty<MicUserPtr> mic("MIC_ITEM_KEY0");
  int observer = 0;
  std::vector<std::string> changes;
  mic.addObserver(&observer, [&](const MicUserPtr& oldValue, const MicUserPtr& newValue) {
    changes.push_back(idOf(oldValue) + "->" + idOf(newValue));
  });
  auto a = std::make_shared<const MicUser>(MicUser{"100"});
  auto b = std::make_shared<const MicUser>(MicUser{"200"});
  mic.set(a);
  EXPECT_EQ(changes.size(), 1u);  // synchronous: heard before set() returned
  mic.set(a);                     // unchanged
  mic.set(b);
  mic.set(nullptr);
  mic.set(nullptr);  // null again
  EXPECT_EQ(changes, (std::vector<std::string>{"nil->100", "100->100", "100->200", "200->nil", "nil->nil"}));
  EXPECT_EQ(mic.key(), "MIC_ITEM_KEY0");
  EXPECT_EQ(mic.get(), nullptr);
}

TEST(ObservableProperty, RemovalPerObserverAndDuringDelivery) {
  ObservableProperty<std::vector<std::string>> users("usersList");
  int manager = 0, other = 0, late = 0;
  std::vector<std::string> trace;
  users.addObserver(&manager, [&](const auto&, const auto& now) {
    trace.push_back("manager " + std::to_string(now.size()));
    users.removeObserver(&other);  // not yet called in this delivery
    users.removeObserver(&manager);
    // An observer added during a delivery first hears the next one. The first set() therefore
    // leaves only "manager 1", and the second reaches late alone.
    users.addObserver(&late, [&](const auto&, const auto&) { trace.push_back("late"); });
  });
  users.addObserver(&other, [&](const auto&, const auto&) { trace.push_back("other"); });
  users.set({"a"});
  users.set({"a", "b"});
  EXPECT_EQ(trace, (std::vector<std::string>{"manager 1", "late"}));
  EXPECT_FALSE(users.hasObserver(&manager));
  EXPECT_TRUE(users.hasObserver(&late));
}

TEST(ObservableProperty, NestedSetKeepsEachDeliverysValues) {
  ObservableProperty<int> p("presentItem", 0);
  int first = 0, second = 0;
  std::vector<std::string> trace;
  p.addObserver(&first, [&](int o, int n) {
    trace.push_back("first " + std::to_string(o) + "->" + std::to_string(n));
    // The nested set runs to its end before the outer delivery goes on to second. So second hears
    // 1->2 first and 0->1 last, although the property already holds 2: an observer that needs the
    // current value must call get() and not rely on the last call it heard.
    if (n == 1) p.set(2);
  });
  p.addObserver(&second,
                [&](int o, int n) { trace.push_back("second " + std::to_string(o) + "->" + std::to_string(n)); });
  p.set(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"first 0->1", "first 1->2", "second 1->2", "second 0->1"}));
  EXPECT_EQ(p.get(), 2);
}

}  // namespace
