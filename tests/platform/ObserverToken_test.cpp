/*
 * Checks that an observation made with observe() lasts as long as the ObserverToken it returns,
 * for both NotificationCenter and ObservableProperty. Handlers count or record what they hear, and
 * the tests drop, move or outlive the tokens between posts to see who is still called. Observers
 * registered by address with addObserver() run alongside to show that tokens leave them alone.
 * TypedNotification adds a payload type to a name and key: mismatches between typed calls fail at
 * compile time, and payloads posted under the bare name are checked on delivery.
 */
#include "platform/ObserverToken.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/ObservableProperty.h"
#include "platform/TestMainLoop.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::ObservableProperty;
using platform::ObserverToken;
using platform::TypedNotification;

namespace {

struct Member {
  std::string name;
};
using MemberPtr = std::shared_ptr<const Member>;

// The template argument fixes the payload type for both sides, post and observe. The second string
// is the key under which the payload travels in the notification.
constexpr TypedNotification<MemberPtr> kMemberEntered{"kMemberEntered", "kMemberEnteredMemberKey"};
constexpr TypedNotification<int> kCountChanged{"kCountChanged", "kCountChangedKey"};

// A wrong payload type or a handler of another type does not compile.
template <class N, class H>
concept Observable = requires(NotificationCenter& c, const N& n, H h) {
  c.observe(n, nullptr, h);
};
template <class N, class P>
concept Postable = requires(NotificationCenter& c, const N& n, P p) {
  c.post(n, p);
};
static_assert(Observable<TypedNotification<MemberPtr>, void (*)(const MemberPtr&)>);
// The negative checks matter as much as the positive ones: an observe() or post() that accepted
// every type would still pass the others.
static_assert(!Observable<TypedNotification<MemberPtr>, void (*)(const std::string&)>);
static_assert(!Observable<TypedNotification<int>, void (*)(const MemberPtr&)>);
static_assert(Postable<TypedNotification<MemberPtr>, MemberPtr>);
static_assert(!Postable<TypedNotification<MemberPtr>, std::string>);
static_assert(!Postable<TypedNotification<int>, MemberPtr>);

TEST(ObserverToken, DroppingTheTokenRemovesOnlyItsObserver) {
  NotificationCenter center;
  int first = 0, second = 0, legacy = 0;
  int legacyObserver = 0;
  center.addObserver(&legacyObserver, "kFmsChangedNotification", nullptr, [&](const Notification&) { ++legacy; });
  // The optional lets the test end this token's life between two posts without opening a scope for
  // it.
  std::optional<ObserverToken> a(
      center.observe("kFmsChangedNotification", nullptr, [&](const Notification&) { ++first; }));
  ObserverToken b = center.observe("kFmsChangedNotification", nullptr, [&](const Notification&) { ++second; });
  center.post("kFmsChangedNotification");
  a.reset();  // the token goes: only its observer stops
  center.post("kFmsChangedNotification");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(legacy, 2);

  ObserverToken moved = std::move(b);  // a moved token keeps the observation
  EXPECT_FALSE(b.isActive());
  center.post("kFmsChangedNotification");
  // The third post raises second from 2 to 3 through the moved token. After moved.reset() the
  // fourth post reaches only the legacy observer, which ends at 4, one for each post.
  EXPECT_EQ(second, 3);
  moved.reset();
  center.post("kFmsChangedNotification");
  EXPECT_EQ(second, 3);
  // The remove-by-observer form is untouched by tokens.
  EXPECT_TRUE(center.hasObserver(&legacyObserver, "kFmsChangedNotification"));
  EXPECT_EQ(legacy, 4);
}

TEST(ObserverToken, TokenDroppedInsideAPostStopsTheRestOfThatPost) {
  NotificationCenter center;
  int later = 0;
  // Declared empty ahead of first, because the handler of first captures it by reference. It is
  // filled only afterwards, so that first is registered earlier and its handler runs before the
  // one it removes.
  ObserverToken second;
  ObserverToken first = center.observe("n", nullptr, [&](const Notification&) { second.reset(); });
  second = center.observe("n", nullptr, [&](const Notification&) { ++later; });
  center.post("n");
  EXPECT_EQ(later, 0);
}

TEST(ObserverToken, TokensOutlivingTheirCentreOrPropertyDoNothing) {
  ObserverToken fromCentre;
  ObserverToken fromProperty;
  {
    // Both sources die at the end of this block while their tokens live on. The resets below must
    // then cope with a centre and a property that no longer exist.
    NotificationCenter center;
    ObservableProperty<int> property("count");
    fromCentre = center.observe("n", nullptr, [](const Notification&) {});
    fromProperty = property.observe([](const int&, const int&) {});
  }
  fromCentre.reset();
  fromProperty.reset();
  EXPECT_FALSE(fromCentre.isActive());
}

TEST(ObserverToken, PropertyObservationEndsWithItsToken) {
  ObservableProperty<std::string> title("title");
  std::vector<std::string> heard;
  int legacyObserver = 0;
  title.addObserver(&legacyObserver,
                    [&](const std::string&, const std::string& now) { heard.push_back("legacy:" + now); });
  {
    ObserverToken token =
        title.observe([&](const std::string& before, const std::string& now) { heard.push_back(before + "->" + now); });
    // Observers are called in the order they were added, so "legacy:a" comes before "->a". The
    // token ends with the block, and "b" reaches the legacy observer only.
    title.set("a");
  }
  title.set("b");
  EXPECT_EQ(heard, (std::vector<std::string>{"legacy:a", "->a", "legacy:b"}));
  EXPECT_TRUE(title.hasObserver(&legacyObserver));
}

TEST(TypedNotification, HandlerHearsThePayloadUnderItsKeyAndOnlyThat) {
  NotificationCenter center;
  std::vector<std::string> names;
  int plain = 0;
  ObserverToken typed = center.observe(kMemberEntered, nullptr, [&](const MemberPtr& m) { names.push_back(m->name); });
  ObserverToken untyped = center.observe(kMemberEntered.name, nullptr, [&](const Notification& n) {
    // This handler is called for all three posts, but payloadOf() yields something only when the
    // value under the key has the declared type. The string and the missing payload both fail that
    // check, so plain stays at 1.
    if (kMemberEntered.payloadOf(n)) ++plain;
  });
  center.post(kMemberEntered, std::make_shared<const Member>(Member{"九哥"}));
  // Posted by old code under the name with a payload of another type, or none: not passed on.
  center.post(kMemberEntered.name, nullptr, {{kMemberEntered.key, std::string("九哥")}});
  center.post(kMemberEntered.name);
  EXPECT_EQ(names, (std::vector<std::string>{"九哥"}));
  EXPECT_EQ(plain, 1);
}

TEST(TypedNotification, PostOnMainThreadArrivesOnMain) {
  platform::TestMainLoop loop;
  NotificationCenter center;
  std::vector<int> counts;
  ObserverToken token = center.observe(kCountChanged, nullptr, [&](const int& n) { counts.push_back(n); });
  // The call only queues the delivery. The handler runs when the loop is turned by runUntilIdle().
  center.postOnMainThread(kCountChanged, 3);
  EXPECT_TRUE(counts.empty());  // a later turn, never inline
  loop.runUntilIdle();
  EXPECT_EQ(counts, (std::vector<int>{3}));
}

}  // namespace
