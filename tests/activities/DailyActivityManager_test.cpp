/*
 * Runs a DailyActivityManager against the loopback activity list and checks when it sends a
 * request, what it keeps from the answer and when it announces the picture. The manager reads its
 * clock from the fixture, where today is 1 January 2015 throughout. A test usually sets the list,
 * sends a request through answerAfter, and then posts the end of a download by hand to see whether
 * the announcement follows. The day stored in UserDefaults links these steps: a qualified activity
 * writes it, and a later plain request on that day is held back by it.
 */
#include "activities/DailyActivityManager.h"

#include <gtest/gtest.h>

#include <any>
#include <ctime>
#include <string>
#include <vector>

#include "ActivityTestEnvironment.h"
#include "dataservice/ImageDownLoadManager.h"
#include "platform/NotificationCenter.h"
#include "support/NotificationLog.h"

namespace {

using nlohmann::ordered_json;

// Noon of a day in the device's time zone.
std::chrono::system_clock::time_point localNoon(int year, int month, int day) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so 2015, 1, 1 becomes 115, 0, 1.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  // A negative value lets mktime work out whether daylight saving applies; a fixed 0 or 1 could
  // shift the time by an hour.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

struct DailyActivityTest : ::testing::Test {
  ActivityTestEnvironment env;
  std::chrono::system_clock::time_point now = localNoon(2015, 1, 1);
  // The lambda captures the fixture and reads `now` at each call, so `now` is declared, and
  // therefore initialized, before the manager.
  std::shared_ptr<DailyActivityManager> manager = DailyActivityManager::make([this] { return now; });
  testsupport::NotificationLog shown{{ShowDailyActivityNotification}};

  // The daily activity at `picture` (its download answered a second late, so that a test posts
  // the download notifications it needs first).
  ordered_json daily(const std::string& qualif, const std::string& picture) {
    peers::HttpServicePeer::Reply slow;
    slow.delay = std::chrono::milliseconds(1000);
    slow.status = 404;
    env.service.setReply(picture, slow);
    // The position "index_big" marks the entry as the daily activity; an entry with "index" is
    // passed over by the manager.
    auto json = activityJson("index_big", "40", qualif, env.service.baseUrl() + picture);
    // The picture's path goes into the title, so a test can tell from the title which entry was
    // taken.
    json["activity_title"] = "每日活动" + picture;
    return json;
  }
  // `requestsBefore` is the number of activity requests the service has already seen. Waiting for
  // the count to pass it proves that the request went out; the isRequesting flag alone would also
  // be down if nothing had been sent. The ASSERT macros return from the function they stand in, so
  // the helper has to be void.
  void answerAfter(const std::function<void()>& request, size_t requestsBefore) {
    request();
    ASSERT_TRUE(env.waitFor([&] { return env.activityRequests() > requestsBefore; }));
    ASSERT_TRUE(env.waitFor([&] { return !manager->isRequesting(); }));
    env.loop.runUntilIdle();
  }
  static void postDownloadEnded(const std::string& url) {
    auto item = std::make_shared<ImageDownloadOperationItem>();
    item->imageUrl = url;
    // std::any gives a value back only under the exact type it was stored with, so the pointer is
    // converted to shared_ptr<const ...> before it goes in.
    platform::NotificationCenter::defaultCenter().post(
        kImageDownloadNotification, nullptr,
        {{kImageDownloadErrorCodeKey, std::any(-1)},
         {kImageDownloadItemKey, std::any(std::shared_ptr<const ImageDownloadOperationItem>(item))}});
  }
  std::string storedDay() const {
    return platform::UserDefaults::standard().stringForKey(DailyActivityManager::kDayKey);
  }
};

TEST_F(DailyActivityTest, TheRequestGoesOutUnlessADailyActivityWasOfferedToday) {
  struct Case {
    const char* stored;
    bool sends;
  };
  // The stored day is compared for equality, not order: with today at 20150101, both the day
  // before and the day after let the request go, and only the same day stops it.
  for (const auto& c : {Case{"", true}, Case{"20141231", true}, Case{"20150101", false}, Case{"20150102", true}}) {
    SCOPED_TRACE(c.stored);
    platform::UserDefaults::standard().setString(DailyActivityManager::kDayKey, c.stored);
    env.service.resetCounters();
    // A new manager for each case keeps the flags of the previous one out of the result.
    auto fresh = DailyActivityManager::make([this] { return now; });
    EXPECT_EQ(fresh->checkNeedToShow(), c.sends);
    fresh->requestDailyActivityData();
    EXPECT_EQ(fresh->isRequesting(), c.sends);
    if (c.sends) {
      ASSERT_TRUE(env.waitFor([&] { return !fresh->isRequesting(); }));
    }
    env.loop.runUntilIdle();
    EXPECT_EQ(env.activityRequests(), c.sends ? 1u : 0u);
  }
  // The forced request goes out whatever the day.
  env.service.resetCounters();
  auto forced = DailyActivityManager::make([this] { return now; });
  forced->forceToRequestDailyActivityData();
  ASSERT_TRUE(env.waitFor([&] { return env.activityRequests() == 1; }));
}

TEST_F(DailyActivityTest, TwoRequestsBeforeTheAnswerSendOne) {
  manager->requestDailyActivityData();
  manager->requestDailyActivityData();
  ASSERT_TRUE(env.waitFor([&] { return !manager->isRequesting(); }));
  env.loop.runUntilIdle();
  EXPECT_EQ(env.activityRequests(), 1u);
}

TEST_F(DailyActivityTest,
       AnUnqualifiedDailyActivityUpdatesTheTextsOnlyAndAForcedRequestAfterAQualifiedOneAnnouncesAgain) {
  env.setActivities(ordered_json::array({daily("0", "/pic/daily/a.png")}));
  answerAfter([&] { manager->requestDailyActivityData(); }, 0);
  EXPECT_EQ(manager->title(), "每日活动/pic/daily/a.png");
  EXPECT_EQ(manager->actionBtnTitle(), "去看看");
  EXPECT_EQ(manager->dailyDescription(), "今日活动");
  EXPECT_EQ(manager->actionString(), "kuvkuv://kuvkuv::1::10001");
  EXPECT_FALSE(manager->isShowDailyPage());
  EXPECT_EQ(storedDay(), "");
  postDownloadEnded(manager->imgUrl());
  EXPECT_EQ(shown.count(ShowDailyActivityNotification), 0u) << "nothing downloads, nothing is announced";

  env.setActivities(ordered_json::array({daily("1", "/pic/daily/b.png")}));
  // One request was seen above, hence the 1. It can go out on the same day because the unqualified
  // activity stored no day.
  answerAfter([&] { manager->requestDailyActivityData(); }, 1);
  EXPECT_EQ(storedDay(), "20150101");
  postDownloadEnded(manager->imgUrl());
  EXPECT_EQ(shown.count(ShowDailyActivityNotification), 1u);

  // The flag is still up: a forced answer with an unqualified activity announces its picture.
  env.setActivities(ordered_json::array({daily("0", "/pic/daily/c.png")}));
  // With the key removed, the day found below can only have been written by the forced answer.
  platform::UserDefaults::standard().removeObjectForKey(DailyActivityManager::kDayKey);
  manager->forceToRequestDailyActivityData();  // its answer leaves isRequesting alone
  // isRequesting says nothing about a forced request, so the new picture's address serves as the
  // sign that the answer was handled.
  ASSERT_TRUE(env.waitFor([&] { return manager->imgUrl() == env.service.baseUrl() + "/pic/daily/c.png"; }));
  EXPECT_EQ(storedDay(), "20150101");
  EXPECT_EQ(manager->imgUrl(), env.service.baseUrl() + "/pic/daily/c.png");
  postDownloadEnded(manager->imgUrl());
  EXPECT_EQ(shown.count(ShowDailyActivityNotification), 2u);
}

TEST_F(DailyActivityTest, OnlyTheFirstDailyActivityCountsAndOnlyItsOwnDownloadAnnouncesIt) {
  env.setActivities(ordered_json::array({activityJson("index", "1", "1", "http://p/1.png"),
                                         daily("1", "/pic/daily/first.png"), daily("1", "/pic/daily/second.png")}));
  answerAfter([&] { manager->requestDailyActivityData(); }, 0);
  EXPECT_EQ(manager->imgUrl(), env.service.baseUrl() + "/pic/daily/first.png");
  // Both addresses belong to entries that were in the list but were not chosen, so the manager
  // must go on waiting for first.png.
  postDownloadEnded(env.service.baseUrl() + "/pic/daily/second.png");
  postDownloadEnded("http://p/1.png");
  EXPECT_EQ(shown.count(ShowDailyActivityNotification), 0u);
  postDownloadEnded(manager->imgUrl());  // a failed download (error -1) announces it too
  postDownloadEnded(manager->imgUrl());  // no longer observed
  EXPECT_EQ(shown.count(ShowDailyActivityNotification), 1u);

  // Later the same day nothing is asked.
  manager->requestDailyActivityData();
  env.loop.runUntilIdle();
  EXPECT_FALSE(manager->isRequesting());
  EXPECT_EQ(env.activityRequests(), 1u);
}

TEST_F(DailyActivityTest, AFailureLowersBothFlagsAndLeavesTheTexts) {
  env.setActivities(ordered_json::array({daily("0", "/pic/daily/a.png")}));
  answerAfter([&] { manager->requestDailyActivityData(); }, 0);
  env.failActivities();
  // The unqualified first answer stored no day, so this second request really reaches the failing
  // service.
  answerAfter([&] { manager->requestDailyActivityData(); }, 1);
  EXPECT_FALSE(manager->isRequesting());
  EXPECT_FALSE(manager->isShowDailyPage());
  EXPECT_EQ(manager->imgUrl(), env.service.baseUrl() + "/pic/daily/a.png");
  EXPECT_EQ(shown.count(ShowDailyActivityNotification), 0u);
}

}  // namespace
