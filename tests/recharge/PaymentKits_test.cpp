#include "platform/PaymentKits.h"

#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "platform/WalletPaymentWait.h"
#include "roomkit/WalletReturn.h"
#include "support/LogCapture.h"

namespace rechargetest {
namespace {

// The stand-in kits: the payer's answer and the provider's settlement give the kit's own
// result texts, through the callback or, for an installed wallet, through the return address.
TEST(PaymentKitStandIns, ThePayersAnswerAndTheSettlementGiveTheKitsResults) {
  platform::TestMainLoop loop;
  struct Case {
    bool pay;
    bool settled;
    std::string wallet;
    std::string card;
  };
  for (const auto& c :
       {Case{false, false, "6001", "cancel"}, Case{true, true, "9000", "success"}, Case{true, false, "4000", "fail"}}) {
    SCOPED_TRACE(c.wallet);
    std::vector<std::string> settledOrders;
    platform::KitStandIn standIn;
    standIn.confirm = [&](const std::string&, const std::string&, const std::function<void(bool)>& decide) {
      decide(c.pay);
    };
    standIn.settle = [&](const std::string&, const std::string& order, const std::function<void(bool)>& done) {
      settledOrders.push_back(order);
      done(c.settled);
    };
    std::optional<platform::WalletResult> result;
    platform::makeStandInWalletKit(standIn)->payOrder("out_trade_no=7", "kuvkuv-alipay",
                                                      [&](const auto& r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->at("resultStatus"), c.wallet);
    EXPECT_EQ(settledOrders.size(), c.pay ? 1u : 0u);

    struct Delegate : platform::UPPayPluginDelegate {
      void UPPayPluginResult(const std::string& r) override { results.push_back(r); }
      std::vector<std::string> results;
    };
    auto delegate = std::make_shared<Delegate>();
    platform::makeStandInCardPlugin(standIn)->startPay("out_trade_no=8", "00", delegate);
    EXPECT_EQ(delegate->results, std::vector<std::string>{c.card});

    // An installed wallet answers through the application's return address instead.
    std::vector<std::string> returned;
    standIn.returnToApp = [&](const std::string& url) { returned.push_back(url); };
    bool called = false;
    platform::makeStandInWalletKit(standIn)->payOrder("out_trade_no=9", "kuvkuv-alipay",
                                                      [&](const auto&) { called = true; });
    EXPECT_FALSE(called);
    ASSERT_EQ(returned.size(), 1u);
    const auto back = platform::AlipayWalletKit::resultFromReturnURL(returned[0]);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at("resultStatus"), c.wallet);
    // The return names the order it answers, so the client can tell it from another program's.
    platform::WalletPaymentWait::shared().begin("out_trade_no=9");
    EXPECT_EQ(platform::WalletPaymentWait::shared().take(*back), platform::WalletPaymentWait::Verdict::kTaken);
  }
}

// The wallet's return through the URL scheme posts the result of the waiting payment for the host
// "safepay" only, and logs nothing of the result but its status.
TEST(WalletReturn, TheReturnPostsTheResultAndLogsOnlyItsStatus) {
  platform::TestMainLoop loop;
  std::vector<std::optional<platform::WalletResult>> posted;
  auto token = platform::NotificationCenter::defaultCenter().observe(
      "kAlipayRechargeFinishedNotification", nullptr, [&](const platform::Notification& n) {
        const auto* result = std::any_cast<platform::WalletResult>(&n.object);
        posted.push_back(result ? std::optional(*result) : std::nullopt);
      });
  testsupport::LogCapture log;
  const std::string order = "partner=1&out_trade_no=7&sign=\"SECRETSIGNATURE\"";
  platform::WalletPaymentWait::shared().begin(order);
  const platform::WalletResult result{
      {"resultStatus", "9000"}, {"memo", "处理成功"}, {"result", order + "&success=true"}};
  EXPECT_TRUE(handleWalletReturnURL(platform::AlipayWalletKit::returnURL("kuvkuv-alipay", result)));
  EXPECT_TRUE(handleWalletReturnURL("kuvkuv-alipay://safepay/"));
  EXPECT_FALSE(handleWalletReturnURL("kuvkuv-alipay://other/?resultStatus=9000"));
  EXPECT_FALSE(handleWalletReturnURL("kuvkuv://safepay"));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], std::optional(result));
  EXPECT_TRUE(log.contains("9000"));
  EXPECT_FALSE(log.contains("SECRETSIGNATURE"));
  EXPECT_FALSE(log.contains("partner"));
}

// A return is taken only while its own payment waits, only with that payment's whole order string
// at the head of its result, and only once; every other return is logged with its reason and not
// posted.
TEST(WalletReturn, AReturnIsTakenOnlyForTheWaitingOrderAndOnce) {
  platform::TestMainLoop loop;
  size_t posted = 0;
  auto token = platform::NotificationCenter::defaultCenter().observe("kAlipayRechargeFinishedNotification", nullptr,
                                                                     [&](const platform::Notification&) { ++posted; });
  auto& wait = platform::WalletPaymentWait::shared();
  const std::string order = "out_trade_no=7&total_fee=10";
  const auto returnOf = [](const std::string& result) {
    return platform::AlipayWalletKit::returnURL("kuvkuv-alipay", {{"resultStatus", "9000"}, {"result", result}});
  };
  struct Case {
    const char* name;
    std::function<void()> before;  // what the client did before the return came
    std::string result;
    bool taken;
    const char* logged;
  };
  const Case cases[] = {
      {"the kit answered it: nothing waits",
       [&] {
         wait.begin(order);
         wait.end(order);
       },
       order, false, "no payment waits"},
      {"another order", [&] { wait.begin(order); }, "out_trade_no=8&total_fee=10", false, "does not answer"},
      {"a longer order", [&] { wait.begin(order); }, order + "0", false, "does not answer"},
      {"a part of the order", [&] { wait.begin(order); }, "out_trade_no=7", false, "does not answer"},
      {"no result text", [&] { wait.begin(order); }, "", false, "does not answer"},
      {"a newer payment waits",
       [&] {
         wait.begin(order);
         wait.begin("out_trade_no=9");
       },
       order, false, "does not answer"},
      {"its own order", [&] { wait.begin(order); }, order, true, "resultStatus 9000"},
      {"its own order with the wallet's fields", [&] { wait.begin(order); }, order + "&success=\"true\"", true,
       "resultStatus 9000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    testsupport::LogCapture log;
    const size_t before = posted;
    EXPECT_TRUE(handleWalletReturnURL(returnOf(c.result)));
    EXPECT_EQ(posted - before, c.taken ? 1u : 0u);
    EXPECT_TRUE(log.contains(c.logged));
    // Never twice.
    EXPECT_TRUE(handleWalletReturnURL(returnOf(c.result)));
    EXPECT_EQ(posted - before, c.taken ? 1u : 0u);
    wait.end(order);
  }
}

}  // namespace
}  // namespace rechargetest
