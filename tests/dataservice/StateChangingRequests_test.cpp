// Requests that change state on the server report a failed exchange as a failure: they
// never store a reply nor answer from one. A read-only request is the contrast.
#include "CatalogueFixture.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/RechargeRequests.h"
#include "dataservice/UserCenterRequests.h"

namespace {

using Send = std::function<int32_t(DataCenter::Target, ResponseHandler, ResponseHandler)>;

// Sends each request twice, first while the test server answers and then after it has stopped, and
// compares which handler is called. A row gives the path to prepare a reply for, a call with fixed
// arguments, and whether the second round may be answered from a stored reply. Only the room info
// row may; the others must reach their failure handler.
struct Case {
  const char* name;
  const char* path;
  Send send;
  bool answeredFromStore;
};

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class StateChangingRequests : public dstest::CatalogueTest {};

TEST_F(StateChangingRequests, AFailedExchangeIsNeverAnsweredFromAStoredReply) {
  using T = DataCenter::Target;
  using H = ResponseHandler;
  // Both rounds use the same rows, so the second sends the same arguments as the first and a
  // wrongly stored reply could be found again. Plain and goods orders share a path, which simply
  // has its reply set twice.
  const std::vector<Case> cases = {
      {"room info (read-only)", "/room/getroominfo.do",
       [](T t, H s, H f) { return LiveRoomRequests::sendGetRoomInfoRequestWithRoomID("1", t, s, f); }, true},
      {"sms code", "/user/getMsgCode.do",
       [](T t, H s, H f) { return UserCenterRequests::userGetVerCodeRequestWithPhoneNumber("1", "2", "3", t, s, f); },
       false},
      {"follow", "/my/addfollow.do",
       [](T t, H s, H f) { return LiveRoomRequests::sendFollowRequestWithUserID("9", t, s, f); }, false},
      {"unfollow", "/my/cancelfollow.do",
       [](T t, H s, H f) { return LiveRoomRequests::sendUnfollowRequestWithUserID("9", t, s, f); }, false},
      {"wallet order", "/pay/alipluginpay.do",
       [](T t, H s, H f) {
         return RechargeRequests::sendObtainOrderRequestWithType(PaymentOrder{"1", "2", "3", "4", "S", "", ""}, t, s,
                                                                 f);
       },
       false},
      {"wallet goods order", "/pay/alipluginpay.do",
       [](T t, H s, H f) {
         return RechargeRequests::sendObtainOrderRequestWithType(GoodsOrder{{"1", "2", "3", "4", "S", "8", "9"}, "G"},
                                                                 t, s, f);
       },
       false},
      {"bank order", "/pay/upluginpay.do",
       [](T t, H s, H f) {
         return RechargeRequests::sendUnionPayObtainOrderRequestWithType(PaymentOrder{"1", "2", "3", "4", "S", "", ""},
                                                                         t, s, f);
       },
       false},
      {"bank goods order", "/pay/upluginpay.do",
       [](T t, H s, H f) {
         return RechargeRequests::sendUnionPayObtainOrderRequestWithType(
             GoodsOrder{{"1", "2", "3", "4", "S", "", ""}, "G"}, t, s, f);
       },
       false},
      {"phone card", "/pay/mobcardpay.do",
       [](T t, H s, H f) {
         return RechargeRequests::sendPhoneCardRechargeRequestWithPaytype("8", "50", "c", "p", "", "", "S", "", "", t,
                                                                          s, f);
       },
       false},
      {"in-app order", "/pay/iosiappay.do",
       [](T t, H s, H f) {
         return RechargeRequests::sendIAPOrderRechargeRequestWithType("1", "p", "3", "S", "", "", t, s, f);
       },
       false},
  };
  // Each request must succeed once first. Otherwise there would be no reply that could have been
  // stored, and the failures in the second round would prove nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyWith(c.path, R"({"order":"A1"})");
    auto first = std::make_shared<dstest::Caller>();
    c.send(first, okOf(first), failOf(first));
    ASSERT_TRUE(waitFor(first, 1));
    ASSERT_EQ(first->ok.size(), 1u);
  }
  // The stop has to come between the loops, after the last first-round success has arrived.
  service.stop();  // every exchange now fails (connection refused)
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh caller starts with empty lists, so the counts below belong to the second round
    // alone.
    auto second = std::make_shared<dstest::Caller>();
    c.send(second, okOf(second), failOf(second));
    ASSERT_TRUE(waitFor(second, 1));
    // Both lists are checked, so a request that called its two handlers would fail as well: room
    // info must give 1 and 0, the others 0 and 1.
    EXPECT_EQ(second->ok.size(), c.answeredFromStore ? 1u : 0u);
    EXPECT_EQ(second->failed.size(), c.answeredFromStore ? 0u : 1u);
  }
}

}  // namespace
