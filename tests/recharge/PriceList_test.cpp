#include <gtest/gtest.h>

#include "RechargeFixture.h"
#include "platform/ApplicationNotifications.h"
#include "recharge/PaymentAmountManager.h"

namespace rechargetest {
namespace {

class PriceListTest : public RechargeTest {
 protected:
  void SetUp() override {
    RechargeTest::SetUp();
    prices = PaymentAmountManager::make();
  }
  void TearDown() override {
    prices->close();
    RechargeTest::TearDown();
  }
  bool idle() {
    return runMainUntil([&] { return !prices->isRequest(); });
  }
  std::shared_ptr<PaymentAmountManager> prices;
};

TEST_F(PriceListTest, TwoReadersBeforeTheAnswerShareOneRequestAndOnlyTheLaterIsCalled) {
  int first = 0;
  int second = 0;
  PaymentAmountManager::PriceList got;
  prices->paymentAmoutData([&](const auto&, const auto&) { ++first; });
  prices->paymentAmoutData([&](const auto& list, const auto& error) {
    ++second;
    got = list;
    EXPECT_FALSE(error);
  });
  ASSERT_TRUE(runMainUntil([&] { return second == 1; }));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(world->priceLists(), 1);
  ASSERT_TRUE(got);
  ASSERT_EQ(got->rechargeIAPItems.size(), 3u);
  EXPECT_EQ(got->rechargeIAPItems[0].iapId, "com.kuvkuv.coins.6");  // lowest price first
  EXPECT_EQ(prices->productTypeOf("com.kuvkuv.coins.30"), "1");
  EXPECT_EQ(prices->productTypeOf(peers::RechargeWorld::kRedDiamondProduct), "2");
  EXPECT_EQ(prices->productTypeOf("unknown"), std::nullopt);
  // A read with a list held answers at once, however old the list is.
  int third = 0;
  prices->paymentAmoutData([&](const auto& list, const auto&) { third += list == got; });
  EXPECT_EQ(third, 1);
  EXPECT_EQ(world->priceLists(), 1);
}

TEST_F(PriceListTest, AFailedFirstRequestReportsTheErrorAndTheNextReadAsksAgain) {
  world->failPriceLists(1);
  std::optional<std::string> error;
  bool called = false;
  prices->paymentAmoutData([&](const auto& list, const auto& e) {
    called = true;
    error = e;
    EXPECT_FALSE(list);
  });
  ASSERT_TRUE(runMainUntil([&] { return called; }));
  EXPECT_EQ(error, "价格列表暂不可用");
  called = false;
  prices->paymentAmoutData([&](const auto& list, const auto& e) {
    called = true;
    EXPECT_TRUE(list);
    EXPECT_FALSE(e);
  });
  ASSERT_TRUE(runMainUntil([&] { return called; }));
  EXPECT_EQ(world->priceLists(), 2);
}

// The age rule on a virtual clock: a refresh 7199 s after the last answer sends nothing,
// 7201 s after sends a request.
TEST(PriceListAge, ARefreshAsksAgainOnlyAfterTwoHours) {
  testsupport::TempDir dir;
  platform::AppFolders::setSandboxRoot(dir.path());
  platform::TestMainLoop loop;  // virtual clock
  platform::FakeReachability network;
  peers::HttpServicePeer service;
  configureClient(service.baseUrl());
  auto world = std::make_shared<peers::RechargeWorld>(kDummySigningText, "");
  peers::installRechargeRoutes(service, world);
  auto prices = PaymentAmountManager::make();
  const auto waitIdle = [&] { return loop.runUntil([&] { return !prices->isRequest(); }, std::chrono::seconds(60)); };
  prices->updatePaymentAmountData();
  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(prices->currentItem());
  EXPECT_EQ(world->priceLists(), 1);
  loop.advance(std::chrono::seconds(7199));
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  EXPECT_FALSE(prices->isRequest());
  loop.advance(std::chrono::seconds(2));  // 7201 s
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  EXPECT_TRUE(prices->isRequest());
  ASSERT_TRUE(waitIdle());
  // The process's shared price list, filled by a screen of an earlier test on another clock,
  // follows the same foreground event and may ask as well.
  EXPECT_GE(world->priceLists(), 2);
  EXPECT_LE(world->priceLists(), 3);
  ASSERT_TRUE(
      loop.runUntil([] { return !PaymentAmountManager::sharedInstance()->isRequest(); }, std::chrono::seconds(60)));
  prices->close();
}

}  // namespace
}  // namespace rechargetest
