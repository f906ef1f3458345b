// What the catalogue's parsers build from the service's replies.
#include "CatalogueFixture.h"
#include "dataservice/CqsListRqItem.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/QVNewbieTaskItem.h"
#include "dataservice/SystemRequests.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"

namespace {

// The tests here share one pattern: set the reply for a path, send the request through answer(),
// then look at the models in returnDataArray.
class CatalogueParsers : public dstest::CatalogueTest {
 protected:
  using Send = std::function<int32_t(const std::shared_ptr<dstest::Caller>&)>;
  // Sends one request, waits for its caller to be called once and returns the successful response.
  // It returns null when the wait fails or the failure callable was used, so each test asserts the
  // result before reading it.
  ResponsePtr answer(const Send& send) {
    // The callables hold the caller weakly, so this local pointer is what keeps it alive until the
    // answer has come.
    auto caller = std::make_shared<dstest::Caller>();
    send(caller);
    if (!waitFor(caller, 1) || caller->ok.empty()) return nullptr;
    return caller->ok.front();
  }
  ResponsePtr cqsList(const std::string& content) {
    replyWith("/system/getserver.do", content);
    return answer(
        [&](const auto& c) { return LiveRoomRequests::sendCqsAddrListRequestWithTarget(c, okOf(c), failOf(c)); });
  }
};

TEST_F(CatalogueParsers, RoomQueryServerList) {
  // The ports come once as a number and once as a string. The ispType inside the first server
  // differs from the reply's isp_type, which shows which one ends up in the model.
  auto r = cqsList(R"({"cqs":[{"address":"1.2.3.4","port":7000,"ispType":1},{"address":"h","port":"7001"}],
                       "isp_type":"2","usedata":"1","audio_data":"a"})");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->returnDataArray->size(), 1u);
  // The reference points into the response, so r has to stay alive while list is used.
  const auto& list = std::any_cast<const CqsListRqItem&>(r->returnDataArray->at(0));
  EXPECT_EQ(list.ispType, 2);
  ASSERT_EQ(list.cqsSvrList.size(), 2u);
  // The number 7000 is kept as text, like the port sent as a string.
  EXPECT_EQ(list.cqsSvrList[0].svrPort, "7000");
  EXPECT_TRUE(list.useExtraData);
  EXPECT_EQ(list.audioData, "a");
  EXPECT_FALSE(list.videoData.has_value());
  struct Row {
    const char* content;
    size_t models;
    bool extra;
  };
  // A reply without isp_type, or with a "cqs" that is no array, gives no model; an isp_type of
  // null is enough for one. For usedata the number 1 means true, like the string "1" above, while
  // "2" and an array mean false.
  for (const Row& row : {Row{R"({"cqs":[]})", 0, false}, Row{R"({"cqs":{},"isp_type":1})", 0, false},
                         Row{R"({"cqs":[],"isp_type":null,"usedata":1})", 1, true},
                         Row{R"({"cqs":[],"isp_type":1,"usedata":"2"})", 1, false},
                         Row{R"({"cqs":[],"isp_type":1,"usedata":[1]})", 1, false}}) {
    SCOPED_TRACE(row.content);
    auto answered = cqsList(row.content);
    ASSERT_TRUE(answered);
    ASSERT_EQ(answered->returnDataArray->size(), row.models);
    // The model is read just for the rows that expect one, since at(0) throws on an empty array.
    if (row.models) {
      EXPECT_EQ(std::any_cast<const CqsListRqItem&>(answered->returnDataArray->at(0)).useExtraData, row.extra);
    }
  }
  // Servers that cannot be connected to are left out: a port that does not fit, no address.
  auto mixed = cqsList(R"({"cqs":[{"address":"a","port":"70000"},{"address":"b","port":{"p":1}},
                                   {"address":{"x":1},"port":"7002"},{"address":"c","port":"0"},
                                   {"address":"d","port":"7003"}],"isp_type":"0"})");
  ASSERT_TRUE(mixed);
  const auto& kept = std::any_cast<const CqsListRqItem&>(mixed->returnDataArray->at(0));
  // Of the five servers "d" alone remains: 70000 is above the highest port, 65535, one port and
  // one address are objects, and port 0 can't be connected to.
  ASSERT_EQ(kept.cqsSvrList.size(), 1u);
  EXPECT_EQ(kept.cqsSvrList[0].svrAddr, "d");
}

TEST_F(CatalogueParsers, FollowedAnchorsAndRelations) {
  // Three ways to find the picture: an empty imgurl_hd falls back to face, a filled one is used,
  // and with neither the icon is an empty string and not an error.
  replyWith(
      "/my/getfollowlist.do",
      R"({"list":[{"kuvkuv_id":1,"imgurl_hd":"","face":"f1"},{"kuvkuv_id":2,"imgurl_hd":"hd"},{"kuvkuv_id":3}]})");
  auto r = answer([&](const auto& c) {
    return UserCenterRequests::sendAttentionAnchorListRequestWithPage("1", std::nullopt, c, okOf(c), failOf(c), false);
  });
  ASSERT_TRUE(r);
  ASSERT_EQ(r->returnDataArray->size(), 3u);
  // The lambda captures r by reference, so after r is assigned again below it reads the users of
  // the second reply.
  auto user = [&](size_t i) { return std::any_cast<std::shared_ptr<UserItem>>(r->returnDataArray->at(i)); };
  EXPECT_EQ(user(0)->userIcon, "f1");
  EXPECT_EQ(user(1)->userIcon, "hd");
  EXPECT_EQ(user(2)->userIcon, "");

  replyWith(
      "/user/getmultiuserinfowithrelation.do",
      R"({"userinfo":[{"kuvkuv_id":5,"relation":"1","ranklist":[{"rank":2}]},{"kuvkuv_id":6,"province":"浙江"}]})");
  r = answer([&](const auto& c) {
    return UserCenterRequests::sendUserInfoAndRelationRequestWithUserId("1", "5,6", c, okOf(c), failOf(c));
  });
  ASSERT_TRUE(r);
  ASSERT_EQ(r->returnDataArray->size(), 2u);
  EXPECT_TRUE(user(0)->isSubscription);
  // The first user has no province and gets this default, while the second keeps the one that was
  // sent.
  EXPECT_EQ(user(0)->userLocation, "中国");
  ASSERT_EQ(user(0)->rankList.size(), 1u);
  EXPECT_EQ(user(1)->userLocation, "浙江");
}

TEST_F(CatalogueParsers, TasksTakeTheReplysActivity) {
  // The id and the banner address stand beside the list, not in its elements, so each task has to
  // take them from the reply around it.
  replyWith("/activity/gettasklist.do", R"({"kuvkuv_id":9,"url":"b.png","list":[{"task_id":1},{"task_id":2}]})");
  auto r = answer(
      [&](const auto& c) { return HomeIndexRequests::requestTaskListInfoDataWithTarget(c, okOf(c), failOf(c)); });
  ASSERT_TRUE(r);
  ASSERT_EQ(r->returnDataArray->size(), 2u);
  // The second task is checked, which shows that the reply's values reach more than the first
  // element.
  const auto& task = std::any_cast<const QVNewbieTaskItem&>(r->returnDataArray->at(1));
  EXPECT_EQ(task.taskID, "2");
  EXPECT_FALSE(task.act_id.has_value());
  EXPECT_EQ(task.kuvkuv_id, "9");
  EXPECT_EQ(task.actBannerUrl, "b.png");
}

TEST_F(CatalogueParsers, FollowWithoutIdAndLocalReadWithNothingStored) {
  // A reply without the expected id is still a success; it just carries no model.
  replyWith("/my/addfollow.do", R"({"other":1})");
  auto r =
      answer([&](const auto& c) { return LiveRoomRequests::sendFollowRequestWithUserID("9", c, okOf(c), failOf(c)); });
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->returnDataArray->empty());

  // Written out instead of using answer(), because the returned id is checked too.
  auto caller = std::make_shared<dstest::Caller>();
  // With the last argument true the list is read from what is stored. The id is 0, the caller
  // still gets one successful, empty answer, and the request count below shows that the service
  // was not asked.
  const int32_t id =
      HomeIndexRequests::sendGetCategoryListRequestWithTarget(caller, okOf(caller), failOf(caller), true);
  EXPECT_EQ(id, 0);
  ASSERT_TRUE(dstest::runMainUntil([&] { return caller->calls() == 1; }));
  ASSERT_EQ(caller->ok.size(), 1u);
  EXPECT_TRUE(caller->ok[0]->returnDataArray->empty());
  EXPECT_EQ(service.requestCount("/index/gethothubcate.do"), 0u);
}

TEST_F(CatalogueParsers, VersionCheckWritesTheConfiguration) {
  struct Row {
    const char* content;
    bool force;
  };
  // "1" and the number 2 force the update; "0", an empty string and a missing key do not. The
  // first two rows set the flag and the later ones have to clear it again.
  for (const Row& row : {Row{R"({"ver":"2.0","is_force":"1","url":"u","app_id":7})", true},
                         Row{R"({"ver":"2.1","is_force":2})", true}, Row{R"({"ver":"2.2","is_force":"0"})", false},
                         Row{R"({"ver":"2.3","is_force":""})", false}, Row{R"({"ver":"2.4"})", false}}) {
    SCOPED_TRACE(row.content);
    replyWith("/system/checkversion.do", row.content);
    ASSERT_TRUE(answer([&](const auto& c) {
      return SystemRequests::sendNewVersionDetectRequestWithVersionNumber("1.0", c, okOf(c), failOf(c));
    }));
    // The result is read from the shared configuration and not from the response, because that is
    // where this request leaves it.
    const auto check = NetConfiguration::sharedNetConfig().versionCheck();
    EXPECT_EQ(check.isForce, row.force);
    EXPECT_EQ(check.versionDesc, "");
  }
  // Each reply replaced the version of the one before, so the last row's remains.
  EXPECT_EQ(NetConfiguration::sharedNetConfig().versionCheck().versionNumb, "2.4");
}

}  // namespace
