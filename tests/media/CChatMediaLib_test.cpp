// Control dispatch of the media library, fed directly as the transport's receive threads
// would; no server needed.
#include "media/CChatMediaLib.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/CBaseNetWork.h"
#include "media/CMediaSettings.h"
#include "media/STRU_CL_MS_LOGIN.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"

namespace {

class CChatMediaLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CMediaSettings::Get();
    CMediaSettings settings = saved_;
    settings.localPortFirst = 0;
    CMediaSettings::Set(settings);
    ASSERT_EQ(lib.Create(1, 2, "nick", "pw", 29), 1);
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    from.sin_port = htons(9);
  }
  void TearDown() override {
    lib.Close();
    CMediaSettings::Set(saved_);
  }
  template <class Record>
  void Deliver(Record r, int cut = 0) {
    char b[256];
    int n = r.Pack(b, sizeof(b));
    if (cut > 0) n = cut;
    // An exact-size heap copy, so any read past the payload is caught by the sanitizer.
    auto exact = std::make_unique<char[]>(static_cast<size_t>(n));
    std::memcpy(exact.get(), b, static_cast<size_t>(n));
    lib.OnRecvUdpData(exact.get(), n, &from);
  }

  CMediaSettings saved_;
  CChatMediaLib lib;
  sockaddr_in from{};
};

TEST_F(CChatMediaLibTest, ShortPayloadsAreDroppedUnread) {
  for (int n : {0, 1}) {
    auto one = std::make_unique<char[]>(2);
    one[0] = 31;
    lib.OnRecvUdpData(one.get(), n, &from);
  }
  lib.OnRecvUdpData(nullptr, 4, &from);
  // A loss report without its full record, an unknown type: nothing happens.
  auto cutLoss = std::make_unique<char[]>(15);
  std::memset(cutLoss.get(), 0, 15);
  cutLoss[0] = 40;
  lib.OnRecvUdpData(cutLoss.get(), 15, &from);
  auto unknown = std::make_unique<char[]>(2);
  unknown[0] = 99;
  unknown[1] = 0;
  lib.OnRecvUdpData(unknown.get(), 2, &from);
  EXPECT_FALSE(lib.GetCmsLoginState(0, 0));
}

TEST_F(CChatMediaLibTest, RepliesReachTheirHandlers) {
  ASSERT_TRUE(lib.SetCmsAddr(0, 0, "127.0.0.1", 9));
  STRU_CL_MS_LOGIN_RS login;
  login.result = 1;
  login.jitterDelay = 1300;
  Deliver(login, 23);  // too short: dropped
  EXPECT_FALSE(lib.GetCmsLoginState(0, 0));
  Deliver(login);
  EXPECT_TRUE(lib.GetCmsLoginState(0, 0));
  EXPECT_EQ(lib.GetJitterDelay(), 1300);

  // A state-report reply for a private microphone leaves the room's round trip alone;
  // one for the room sets it.
  STRU_CL_MS_STATE_REPORT_RS report;
  report.sendTime = CBaseNetWork::GetTickCount() - 50;
  report.micType = 2;
  Deliver(report);
  EXPECT_EQ(lib.GetRoundTripTime(), 0);
  report.micType = 0;
  Deliver(report);
  EXPECT_GE(lib.GetRoundTripTime(), 50);
  EXPECT_LT(lib.GetRoundTripTime(), 5000);
}

}  // namespace
