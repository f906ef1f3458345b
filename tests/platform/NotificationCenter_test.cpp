/*
 * Exercises NotificationCenter: observers register under a name, optionally for one sender, and
 * post calls the matching ones on the posting thread before it returns. postOnMainThread instead
 * leaves delivery to a later turn of the main loop, which a TestMainLoop drives here. An observer
 * is identified by address alone, so plain local ints serve as observers, and handlers write to
 * local variables that the test then compares. Further tests change the registrations during a
 * post, from other threads, and after the observer has been destroyed.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ApplicationNotifications.h"
#include "platform/TestMainLoop.h"
#include "platform/WeakCallback.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::TestMainLoop;
using platform::UserInfo;

namespace {

TEST(NotificationCenter, ObjectFilterSelectsTheSender) {
  NotificationCenter center;
  int senderA = 0, senderB = 0;
  struct Case {
    // A null filter accepts every sender, null included. A filter that is set needs the same
    // pointer, so a post without a sender does not match it.
    const void* filter;
    const void* postedBy;
    bool delivered;
  };
  const std::vector<Case> cases = {
      {nullptr, &senderA, true},   {nullptr, nullptr, true},   {&senderA, &senderA, true},
      {&senderA, &senderB, false}, {&senderA, nullptr, false},
  };
  for (const auto& c : cases) {
    int observer = 0;
    int heard = 0;
    center.addObserver(&observer, "kFmsChangedNotification", c.filter, [&](const Notification&) { ++heard; });
    center.post("kFmsChangedNotification", c.postedBy);
    // A second name from the same sender must not raise the count.
    center.post("SomethingElse", c.postedBy);
    EXPECT_EQ(heard, c.delivered ? 1 : 0) << "filter " << c.filter << " sender " << c.postedBy;
    // The handler refers to heard, which ends with this round, so it must not stay registered.
    center.removeObserver(&observer);
  }
}

TEST(NotificationCenter, DeliversSynchronouslyWithPayloadOnThePostingThread) {
  NotificationCenter center;
  int observer = 0;
  struct Room {
    int roomId;
  };
  std::vector<std::string> trace;
  std::thread::id handlerThread;
  center.addObserver(&observer, "CqsSessionManagerRoomInfoGotNotification", nullptr, [&](const Notification& n) {
    handlerThread = std::this_thread::get_id();
    const Room* room = n.value<Room>("CqsSessionManagerRoomInfoGotNotificationItemKey");
    // A failed ASSERT leaves only this lambda, not the test. "handled" would then be absent from
    // the trace, and the comparison after the post would fail as well.
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->roomId, 7);
    EXPECT_EQ(n.value<int>("CqsSessionManagerRoomInfoGotNotificationItemKey"), nullptr);  // wrong type
    EXPECT_EQ(n.value<Room>("missing"), nullptr);
    const auto* list = n.value<std::vector<std::string>>("names");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<std::string>{"a", "b"}));
    trace.push_back("handled");
  });
  UserInfo info{{"CqsSessionManagerRoomInfoGotNotificationItemKey", Room{7}},
                {"names", std::vector<std::string>{"a", "b"}}};
  center.post("CqsSessionManagerRoomInfoGotNotification", nullptr, info);
  // Recorded after the call, so a delivery that came later would reverse the two entries.
  trace.push_back("post returned");
  EXPECT_EQ(trace, (std::vector<std::string>{"handled", "post returned"}));
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
}

TEST(NotificationCenter, CarriesAnObjectValue) {
  NotificationCenter center;
  int observer = 0;
  std::map<std::string, std::string> got;
  center.addObserver(&observer, "QVLiveCASDidDisconnectNotificationName", nullptr, [&](const Notification& n) {
    // The pointer form of any_cast gives null for another type instead of throwing.
    if (auto* dict = std::any_cast<std::map<std::string, std::string>>(&n.object)) got = *dict;
  });
  // The value travels in the object member here, not in the user info, which stays empty.
  center.post(Notification{"QVLiveCASDidDisconnectNotificationName",
                           nullptr,
                           std::map<std::string, std::string>{{"keyCasSessionProtocalMsgKey", "bye"}},
                           {}});
  EXPECT_EQ(got["keyCasSessionProtocalMsgKey"], "bye");
}

TEST(NotificationCenter, ObserverRemovedInsideAPostIsNotCalledAgain) {
  NotificationCenter center;
  int first = 0, second = 0, third = 0;
  std::vector<std::string> trace;
  center.addObserver(&first, "clean", nullptr, [&](const Notification&) {
    trace.push_back("first");
    // The callback removes itself and then goes on using its captures, so the center has to keep
    // it alive until it returns.
    center.removeObserver(&first);   // itself
    center.removeObserver(&second);  // one that has not been called yet in this post
  });
  center.addObserver(&second, "clean", nullptr, [&](const Notification&) { trace.push_back("second"); });
  center.addObserver(&third, "clean", nullptr, [&](const Notification&) { trace.push_back("third"); });
  center.post("clean");
  center.post("clean");
  // The first post gives "first" and "third", as second was removed before its turn; the next post
  // finds only third.
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "third", "third"}));
}

TEST(NotificationCenter, ObserverAddedInsideAPostHearsTheNextOne) {
  NotificationCenter center;
  int adder = 0, added = 0;
  int heard = 0;
  center.addObserver(&adder, "n", nullptr, [&](const Notification&) {
    // The adder also runs in the second post, where it would otherwise register the same observer
    // again.
    if (!center.hasObserver(&added, "n"))
      center.addObserver(&added, "n", nullptr, [&](const Notification&) { ++heard; });
  });
  center.post("n");
  // The post works on the observers present when it began, so the new one is not called yet.
  EXPECT_EQ(heard, 0);
  center.post("n");
  EXPECT_EQ(heard, 1);
}

TEST(NotificationCenter, RemoveByNameKeepsTheOtherNames) {
  NotificationCenter center;
  int observer = 0, other = 0;
  std::vector<std::string> heard;
  auto record = [&](const Notification& n) { heard.push_back(n.name); };
  center.addObserver(&observer, "UserLoginSuccessNotification", nullptr, record);
  center.addObserver(&observer, "NSUserLogOutNoticication", nullptr, record);
  center.addObserver(&other, "UserLoginSuccessNotification", nullptr, record);
  center.removeObserver(&observer, "UserLoginSuccessNotification");
  EXPECT_FALSE(center.hasObserver(&observer, "UserLoginSuccessNotification"));
  EXPECT_TRUE(center.hasObserver(&observer, "NSUserLogOutNoticication"));
  center.post("UserLoginSuccessNotification");
  center.post("NSUserLogOutNoticication");
  // The first post reaches only other, and the second only observer under its remaining name.
  // Removal thus affects one pair of observer and name.
  EXPECT_EQ(heard, (std::vector<std::string>{"UserLoginSuccessNotification", "NSUserLogOutNoticication"}));
  center.removeObserver(&observer);
  center.removeObserver(&other);
  // Cleared so that the last check sees only what arrives after both observers are removed
  // completely.
  heard.clear();
  center.post("UserLoginSuccessNotification");
  center.post("NSUserLogOutNoticication");
  EXPECT_TRUE(heard.empty());
}

TEST(NotificationCenter, PostOnMainThreadArrivesInALaterTurnOnMain) {
  // Binds the main loop to this thread, which makes it the one where deliveries must arrive.
  TestMainLoop loop;
  NotificationCenter center;
  int observer = 0;
  std::vector<std::thread::id> heardOn;
  center.addObserver(&observer, "kRoomsInfoGotNotification", nullptr,
                     [&](const Notification&) { heardOn.push_back(std::this_thread::get_id()); });
  center.postOnMainThread("kRoomsInfoGotNotification");
  // Even a post made on the main thread is queued rather than delivered at once.
  EXPECT_TRUE(heardOn.empty());
  // Joined immediately, so both posts are queued before the loop runs.
  std::thread([&] { center.postOnMainThread("kRoomsInfoGotNotification"); }).join();
  loop.runUntilIdle();
  EXPECT_EQ(heardOn, (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id()}));
}

TEST(NotificationCenter, WeakObserverGoneIsSkipped) {
  NotificationCenter center;
  struct Observer {
    int heard = 0;
  };
  auto o = std::make_shared<Observer>();
  std::weak_ptr<Observer> watch = o;
  // The raw pointer serves as the identity, while bindWeak locks its weak reference for each call.
  center.addObserver(o.get(), "n", nullptr,
                     platform::bindWeak(o, [](Observer& self, const Notification&) { ++self.heard; }));
  center.post("n");
  EXPECT_EQ(o->heard, 1);
  o.reset();
  // Shows that the registration does not keep the observer alive; a handler holding a shared_ptr
  // would.
  EXPECT_TRUE(watch.expired());
  center.post("n");  // nothing to call, nothing crashes
}

// Posting, adding and removing from several threads at once (the thread sanitizer's case).
TEST(NotificationCenter, ConcurrentPostsAndRegistrations) {
  NotificationCenter center;
  // Atomic, because three posting threads can be inside this handler at the same time.
  std::atomic<int> stable{0};
  int stableObserver = 0;
  center.addObserver(&stableObserver, "n", nullptr, [&](const Notification&) { ++stable; });
  constexpr int kPosters = 3, kPosts = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kPosters; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPosts; ++i) center.post("n");
    });
  threads.emplace_back([&] {
    // Its address differs from stableObserver's, so removing it must leave the other registration
    // alone.
    int churn = 0;
    for (int i = 0; i < kPosts; ++i) {
      center.addObserver(&churn, "n", nullptr, [](const Notification&) {});
      center.removeObserver(&churn);
    }
  });
  for (auto& t : threads) t.join();
  // 3 threads with 500 posts each make 1500 calls; the observer that comes and goes must not cost
  // the stable one any of them.
  EXPECT_EQ(stable.load(), kPosters * kPosts);
}

TEST(ApplicationNotifications, RaisedInOrderOnTheDefaultCenter) {
  // This center is shared by the whole process, so the observer has to be removed before the
  // locals its handlers use go away.
  auto& center = NotificationCenter::defaultCenter();
  int observer = 0;
  std::vector<std::string> heard;
  using platform::ApplicationEvent;
  // Registered in a different order from the posts below, so the recorded order can only come from
  // the posts.
  for (auto e : {ApplicationEvent::WillResignActive, ApplicationEvent::DidBecomeActive,
                 ApplicationEvent::DidEnterBackground, ApplicationEvent::WillEnterForeground})
    center.addObserver(&observer, platform::applicationNotificationName(e), nullptr,
                       [&](const Notification& n) { heard.push_back(n.name); });
  platform::postApplicationEvent(ApplicationEvent::WillResignActive);
  platform::postApplicationEvent(ApplicationEvent::DidEnterBackground);
  platform::postApplicationEvent(ApplicationEvent::WillEnterForeground);
  platform::postApplicationEvent(ApplicationEvent::DidBecomeActive);
  center.removeObserver(&observer);
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "UIApplicationWillResignActiveNotification", "UIApplicationDidEnterBackgroundNotification",
                       "UIApplicationWillEnterForegroundNotification", "UIApplicationDidBecomeActiveNotification"}));
}

}  // namespace
