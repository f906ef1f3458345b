#include <gtest/gtest.h>

#include "PaymentScreensEnvironment.h"
#include "platform/ui/RecordingWebEngine.h"
#include "platform/ui/WebView.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "recharge/web/RechargeViewController.h"
#include "screens/CommandAlertView.h"
#include "support/NotificationLog.h"

namespace rechargetest {
namespace {

namespace ui = platform::ui;

class WebRechargeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prices = PaymentAmountManager::make();
    manager = QVIAPManager::make(prices);
    platform::SKPaymentQueue::defaultQueue().resetForTesting();
    platform::SKPaymentQueue::defaultQueue().setConfirmer(confirmer);
  }
  void TearDown() override {
    manager->close();
    prices->close();
    platform::SKPaymentQueue::defaultQueue().resetForTesting();
  }
  std::shared_ptr<RechargeViewController> open(int32_t type, bool immutable, const std::string& amount,
                                               const std::string& url = "") {
    auto page = RechargeViewController::make(type, url.empty() ? env.service.baseUrl() + "/pay/alicstowebpay.do" : url,
                                             "", immutable, amount, manager);
    env.pushOver(3, page);
    return page;
  }
  // The page goes to `url`, as a click in it would; answers whether the screen let it load.
  bool navigate(RechargeViewController& page, const std::string& url) {
    auto& engine = dynamic_cast<ui::RecordingWebEngine&>(page.webView()->engine());
    const bool allowed = engine.navigate(url);
    env.settle();
    return allowed;
  }
  std::shared_ptr<CommandAlertView> alert() const {
    for (const auto& v : env.window->subviews()) {
      if (auto a = std::dynamic_pointer_cast<CommandAlertView>(v)) return a;
    }
    return nullptr;
  }

  PaymentScreensEnvironment env;
  std::shared_ptr<PaymentAmountManager> prices;
  std::shared_ptr<QVIAPManager> manager;
  // The store's confirmation waits: a purchase stays under way.
  std::shared_ptr<platform::ScriptedPaymentConfirmer> confirmer =
      std::make_shared<platform::ScriptedPaymentConfirmer>();
  ui::Control sender;
};

// Link sequences into the page's state, and what back and close then do.
TEST_F(WebRechargeTest, LinksSetThePageStateThatBackAndCloseFollow) {
  const std::string base = env.service.baseUrl();
  struct Case {
    std::vector<std::string> links;
    bool backLeaves;  // back leaves the screen (else goes back in the page, or leaves without history)
    bool closeAsks;
  };
  const Case cases[] = {
      {{base + "/pay/next.do"}, false, true},
      {{base + "/pay/next.do", "kuvkuv://kuvkuv::6::16:3"}, true, true},
      {{base + "/pay/next.do", "kuvkuv://kuvkuv::6::16:2;15:1"}, true, false},
      {{base + "/pay/next.do", "kuvkuv://kuvkuv::6::16:2;15:1", base + "/pay/more.do"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.links.back());
    env.navigation->popToRootViewControllerAnimated(false);
    BaseUIViewController::alertViewExist();
    env.settle();
    const auto page = open(1, true, "1");
    for (const auto& link : c.links) navigate(*page, link);
    const size_t depth = env.depth();
    page->closeButtonEvent(sender);
    env.settle();
    EXPECT_EQ(alert() != nullptr, c.closeAsks);
    if (c.closeAsks) {
      EXPECT_EQ(env.depth(), depth);
      BaseUIViewController::alertViewExist();
    } else {
      EXPECT_EQ(env.depth(), depth - 1);
      env.push(page);
    }
    const size_t before = env.depth();
    page->backButtonEvent(sender);
    env.settle();
    // A back that does not leave goes back in the page, which has history here.
    EXPECT_EQ(env.depth(), c.backLeaves ? before - 1 : before);
  }
}

// A success reported by the page: the success notification, then for a typed amount of 10 yuan
// the submitted alert with 6000 coins; "继续充值" pops this screen and posts the common finish.
TEST_F(WebRechargeTest, ATypedTenYuanSuccessShowsSixThousandCoins) {
  const auto page = open(0, false, "10");
  testsupport::NotificationLog log({KRechargeSuccessNotification, kCommonRechargeFinishdeNotification});
  navigate(*page, "kuvkuv://kuvkuv::6::16:1;15:1");
  EXPECT_TRUE(page->isSuccess());
  EXPECT_EQ(log.names(), std::vector<std::string>{KRechargeSuccessNotification});
  const auto shown = alert();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->titleLabel()->text(), "您已提交成功!");
  EXPECT_NE(shown->messageLabel()->text().find("成功充入6000KuvKuv币"), std::string::npos);
  const size_t depth = env.depth();
  page->commandAlert(*shown, 1);
  env.settle();
  EXPECT_EQ(env.depth(), depth - 1);
  EXPECT_EQ(log.names(), (std::vector<std::string>{KRechargeSuccessNotification, kCommonRechargeFinishdeNotification}));
}

// A fixed amount's success alert (tag 10): "完成" pops three screens, "继续充值" one for a fixed
// amount and two otherwise. A failure opens the failure screen of the web payment.
TEST_F(WebRechargeTest, TheSuccessAlertPopsAndAFailureOpensTheFailureScreen) {
  struct Case {
    bool immutable;
    int64_t button;
    size_t pops;
  };
  for (const auto& c : {Case{true, 1, 3}, Case{true, 0, 1}, Case{false, 0, 2}}) {
    SCOPED_TRACE(std::to_string(c.button) + (c.immutable ? " fixed" : " free"));
    env.navigation->popToRootViewControllerAnimated(false);
    BaseUIViewController::alertViewExist();
    env.settle();
    const auto page = open(1, c.immutable, "1");
    navigate(*page, "kuvkuv://kuvkuv::6::16:1;15:1");
    const auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->tag(), 10);
    const size_t depth = env.depth();
    page->commandAlert(*shown, c.button);
    env.settle();
    EXPECT_EQ(depth - env.depth(), c.pops);
  }
  const auto page = open(1, true, "1");
  navigate(*page, "kuvkuv://kuvkuv::6::16:1;15:0");
  env.settle();
  EXPECT_FALSE(page->isSuccess());
  const auto failed = std::dynamic_pointer_cast<RechargeReslutFailedViewController>(env.top());
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->msgStr(), std::nullopt);
}

// Links act only on the service's own pages: on another host the state link is ordinary
// navigation and changes nothing.
TEST_F(WebRechargeTest, LinksFromAnotherHostAreOrdinaryNavigation) {
  const auto page = open(1, true, "1", "https://pay.example.org/cashier");
  testsupport::NotificationLog log({KRechargeSuccessNotification});
  navigate(*page, "kuvkuv://kuvkuv::6::16:1;15:1");
  EXPECT_FALSE(page->isSuccess());
  EXPECT_TRUE(log.names().empty());
  EXPECT_FALSE(alert());
}

// An in-app purchase link locks the page; a purchase link while another runs shows its text and
// unlocks; a stored receipt confirmed reloads the page at once, an accepted one 2 s later.
TEST_F(WebRechargeTest, PurchasesLockThePageAndReceiptsReloadIt) {
  const auto page = open(1, true, "1");
  navigate(*page, "kuvkuv://kuvkuv::4::7:com.kuvkuv.coins.6;8:71;13:1");
  ASSERT_TRUE(env.waitFor([&] { return confirmer->asked() == 1; }));
  EXPECT_EQ(page->pageType(), RechargePageType::kInAppPurchase);
  EXPECT_EQ(page->currentRechargeType(), "1");
  EXPECT_TRUE(page->locked());
  navigate(*page, "kuvkuv://kuvkuv::4::7:com.kuvkuv.coins.6;8:72;13:1");
  env.settle();
  EXPECT_FALSE(page->locked());
  EXPECT_TRUE(page->textAlertView());
  const auto loads = [&] {
    auto* engine = dynamic_cast<ui::RecordingWebEngine*>(&page->webView()->engine());
    return engine ? engine->loads().size() : size_t{0};
  };
  const size_t before = loads();
  platform::NotificationCenter::defaultCenter().post(IAPSuccessNotification, std::optional<bool>());
  EXPECT_EQ(loads(), before + 1);
  platform::NotificationCenter::defaultCenter().post(IAPSuccessNotification, std::optional<bool>(true));
  EXPECT_TRUE(page->isSuccess());
  env.loop.advance(platform::seconds(1.9));
  EXPECT_EQ(loads(), before + 1);
  env.loop.advance(platform::seconds(0.2));
  EXPECT_EQ(loads(), before + 2);
}

}  // namespace
}  // namespace rechargetest
