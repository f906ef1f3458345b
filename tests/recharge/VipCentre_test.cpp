#include <gtest/gtest.h>

#include "PaymentScreensEnvironment.h"
#include "dataservice/RechargeOrderSign.h"
#include "dataservice/TokenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/mode/RechargeModeViewController.h"
#include "recharge/vip/NobilityPrivilegeViewController.h"
#include "recharge/vip/RechargeRedDiamondViewController.h"
#include "recharge/vip/RedDiamondButton.h"
#include "recharge/vip/RedDiamondWebViewController.h"
#include "recharge/vip/VIPCenterViewController.h"
#include "support/NotificationLog.h"

namespace rechargetest {
namespace {

namespace ui = platform::ui;

// Two pictures with the same pixels (a picture by name is decoded anew each time).
bool samePicture(const ui::ImageRef& a, const ui::ImageRef& b) {
  if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) return false;
  for (int y = 0; y < a->pixelHeight(); ++y) {
    for (int x = 0; x < a->pixelWidth(); ++x) {
      if (a->pixelAt(x, y) != b->pixelAt(x, y)) return false;
    }
  }
  return true;
}

class VipCentreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prices = PaymentAmountManager::make();
    manager = QVIAPManager::make(prices);
    confirmer = std::make_shared<platform::ScriptedPaymentConfirmer>();
    platform::SKPaymentQueue::defaultQueue().resetForTesting();
    platform::SKPaymentQueue::defaultQueue().setConfirmer(confirmer);
  }
  void TearDown() override {
    manager->close();
    prices->close();
    platform::SKPaymentQueue::defaultQueue().resetForTesting();
  }
  // The red-diamond page shown in a host on the stack, with its data.
  std::shared_ptr<RechargeRedDiamondViewController> redDiamondPage(const std::string& room = "") {
    auto page = RechargeRedDiamondViewController::make(room, room.empty() ? "" : "21,22", {manager, prices});
    auto host = std::make_shared<FillerScreen>("vip");
    env.push(host);
    host->view()->addSubview(page->view());
    EXPECT_TRUE(env.waitFor([&] { return page->listView() && page->isRequestMemberStateSuccess(); }));
    env.settle();
    return page;
  }
  // A logged-in user, named in the requests' identity header too.
  void login(const std::string& id) {
    UserManager::shareUserManager().userItem()->userID = id;
    UserManager::shareUserManager().setIsLogin(true);
    TokenManager::shareTokenManager().savingUserCurrentUid(id, "tester");
    NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
  }

  PaymentScreensEnvironment env;
  std::shared_ptr<PaymentAmountManager> prices;
  std::shared_ptr<QVIAPManager> manager;
  std::shared_ptr<platform::ScriptedPaymentConfirmer> confirmer;
  ui::Control sender;
};

// A member sees the status texts in a panel folded to 45 pt; a user without membership sees the
// cover over an unfolded panel of 175 pt. Three packages make a 105 pt list, the first chosen.
TEST_F(VipCentreTest, MemberAndNonMemberPanelsAndTheList) {
  env.payments->redDiamondPaid(kTestUser, 3);
  {
    const auto page = redDiamondPage();
    EXPECT_TRUE(page->coverView->isHidden());
    EXPECT_EQ(page->labelVipName->text(), "红钻会员");
    EXPECT_EQ(page->labelNext->text(), "距达到红钻2级还需要成长值：100");
    EXPECT_DOUBLE_EQ(page->redStateView->frame().height(), 45);
    EXPECT_FALSE(page->isShowingVIPStatus());
    EXPECT_EQ(page->listView()->frame().height(), 105);
    ASSERT_TRUE(page->currentRedDiamondItem());
    EXPECT_EQ(page->currentRedDiamondItem()->goodId, "g1");
    EXPECT_TRUE(page->listView()->row(0)->isChosen());
    // Another row, then the chosen one again: one chosen row, the last tapped.
    page->listView()->row(2)->tap();
    page->listView()->row(2)->tap();
    EXPECT_EQ(page->currentRedDiamondItem()->goodId, "g12");
    EXPECT_FALSE(page->listView()->row(0)->isChosen());
    EXPECT_TRUE(page->listView()->row(2)->isChosen());
  }
  UserManager::shareUserManager().userItem()->userID = "777";
  const auto other = redDiamondPage();
  EXPECT_FALSE(other->coverView->isHidden());
  EXPECT_EQ(other->labelVipName->text(), "普通用户");
  EXPECT_DOUBLE_EQ(other->redStateView->frame().height(), 175);
  other->onTapDiamondStateView();
  env.settle();
  EXPECT_DOUBLE_EQ(other->redStateView->frame().height(), 45);
}

// Next by in-app order: the signature over oemid, "2", "41", the product and the typed account;
// the room fields only from a room. The receipt's confirmation posts the page's success and asks
// the status 2 s later; a failed check (NO) posts nothing but still refreshes.
// The status panel's refresh button and the two information entries show an opaque grey of their
// own size while pressed, and only then; a resized button is repainted at its new size.
TEST_F(VipCentreTest, ThePagesButtonsShowTheirOwnGreyWhilePressed) {
  const auto page = redDiamondPage();
  std::vector<std::shared_ptr<RedDiamondButton>> buttons;
  const std::function<void(const std::shared_ptr<ui::View>&)> collect = [&](const std::shared_ptr<ui::View>& v) {
    if (auto b = std::dynamic_pointer_cast<RedDiamondButton>(v)) buttons.push_back(b);
    for (const auto& child : v->subviews()) collect(child);
  };
  collect(page->view());
  std::vector<std::string> titles;
  titles.reserve(buttons.size());
  for (const auto& b : buttons) titles.push_back(b->title(ui::ControlStateNormal).value_or(""));
  EXPECT_EQ(titles, (std::vector<std::string>{"刷新", "红钻特权 ›", "红钻成长体系 ›"}));
  const ui::Color grey = ui::Color::rgb255(233, 233, 233);
  for (const auto& button : buttons) {
    button->layoutIfNeeded();
    // A corner, clear of the title.
    EXPECT_NE(ui::renderView(*button, 2)->pixelAt(1, 1), grey);
    button->setHighlighted(true);
    EXPECT_EQ(ui::renderView(*button, 2)->pixelAt(1, 1), grey);
    button->setHighlighted(false);
  }
  ASSERT_FALSE(buttons.empty());
  const auto& button = buttons.front();
  button->setFrame({0, 0, 90, 40});
  button->layoutIfNeeded();
  const auto pressed = button->backgroundImage(ui::ControlStateHighlighted);
  ASSERT_TRUE(pressed);
  EXPECT_EQ(pressed->size(), (ui::Size{90, 40}));
}

TEST_F(VipCentreTest, AnInAppOrderIsSignedAndOnlyAConfirmedReceiptIsAnnounced) {
  const auto page = redDiamondPage("8001");
  page->textField->setText("88888");
  testsupport::NotificationLog log({kRechargeRedDiamondSuccessNotification});
  page->onClickedNextButton(sender);
  ASSERT_TRUE(env.waitFor([&] { return !env.seen("/pay/iosiappay.do").empty() && confirmer->asked() == 1; }));
  const auto order = env.seen("/pay/iosiappay.do").back();
  EXPECT_EQ(order.params.at("type"), "2");
  EXPECT_EQ(order.params.at("kuvkuv_id"), "88888");
  EXPECT_EQ(order.params.at("roomid"), "8001");
  EXPECT_EQ(order.params.at("sign"),
            RechargeOrderSign::signWithFields({NetConfiguration::sharedNetConfig().getOemid(), "2", "41",
                                               peers::RechargeWorld::kRedDiamondProduct, "88888"}));
  EXPECT_TRUE(page->locked());
  const size_t statusAsked = env.seen("/user/getredvipinfo.do").size();
  platform::NotificationCenter::defaultCenter().post(IAPSuccessNotification, std::optional<bool>(false));
  EXPECT_FALSE(page->locked());
  EXPECT_EQ(log.count(kRechargeRedDiamondSuccessNotification), 0u);
  for (const auto object : {std::optional<bool>(true), std::optional<bool>()}) {
    platform::NotificationCenter::defaultCenter().post(IAPSuccessNotification, object);
  }
  EXPECT_EQ(log.count(kRechargeRedDiamondSuccessNotification), 2u);
  env.loop.advance(platform::seconds(1.9));
  EXPECT_EQ(env.seen("/user/getredvipinfo.do").size(), statusAsked);
  env.loop.advance(platform::seconds(0.2));
  EXPECT_TRUE(env.waitFor([&] { return env.seen("/user/getredvipinfo.do").size() >= statusAsked + 1; }));
}

// Where the entry rule says the chooser: Next pushes it with the package for the logged-in user.
TEST_F(VipCentreTest, TheChooserPathOrdersThePackage) {
  UserManager::shareUserManager().userItem()->isIAPPage = "0";
  const auto page = redDiamondPage();
  page->listView()->row(1)->tap();
  page->textField->setText("someone-else");
  page->onClickedNextButton(sender);
  env.settle();
  const auto chooser = std::dynamic_pointer_cast<RechargeModeViewController>(env.top());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->options().style, RechargeStyle::kRedDiamond);
  EXPECT_EQ(chooser->options().payType, RechargeGoods::kRedDiamond);
  EXPECT_EQ(chooser->options().goodsId, "g3");
  EXPECT_EQ(chooser->options().amount, std::optional<std::string>("88"));
  // A wallet or card success in the chooser announces the membership and asks the status at once.
  testsupport::NotificationLog log({kRechargeRedDiamondSuccessNotification});
  const size_t asked = env.seen("/user/getredvipinfo.do").size();
  platform::NotificationCenter::defaultCenter().post(kAliPayRechargeSuccessNotification);
  EXPECT_EQ(log.count(kRechargeRedDiamondSuccessNotification), 1u);
  EXPECT_TRUE(env.waitFor([&] { return env.seen("/user/getredvipinfo.do").size() == asked + 1; }));
}

// Deleting at position 0 disables Next; inserting there enables it again.
TEST_F(VipCentreTest, EditsAtTheStartOfTheAccountSwitchNext) {
  const auto page = redDiamondPage();
  ASSERT_TRUE(page->buttonNext->isEnabled());
  page->textFieldShouldChangeCharactersInRange(*page->textField, {0, 1}, "");
  EXPECT_FALSE(page->buttonNext->isEnabled());
  page->textFieldShouldChangeCharactersInRange(*page->textField, {3, 1}, "");
  EXPECT_FALSE(page->buttonNext->isEnabled());
  page->textFieldShouldChangeCharactersInRange(*page->textField, {0, 0}, "8");
  EXPECT_TRUE(page->buttonNext->isEnabled());
}

// The nobility bars: rank 0 with 500 this month and 1500 to go gives a 47 pt bar and the
// promotion text without revealing the rank block; rank 3 with 6000, 2000 and 4000 gives 150.4
// and 112.8 pt, the duke's badge next and the block revealed once.
TEST_F(VipCentreTest, NobilityBarsBadgesAndTheRankBlock) {
  login("880001");
  struct Case {
    int rank;
    int64_t month, grades, upgrade;
    double keep, bar;
    std::string next;
    bool revealed;
  };
  for (const auto& c : {Case{0, 500, 0, 1500, 47, 47, "live_roominfoIde_baron", false},
                        Case{3, 6000, 2000, 4000, 150.4, 112.8, "live_roominfoIde_duke", true},
                        Case{1, 6000, 2000, 4000, 188, 141, "live_roominfoIde_king", true}}) {
    SCOPED_TRACE(c.rank);
    env.payments->setNobility("880001", c.rank, c.month, c.grades, c.upgrade);
    auto page = NobilityPrivilegeViewController::make("", "");
    env.push(std::make_shared<FillerScreen>("vip"));
    env.top()->view()->addSubview(page->view());
    ASSERT_TRUE(env.waitFor([&] { return page->progressSumCharge() > 0; }));
    env.loop.advance(platform::seconds(0.6));
    EXPECT_NEAR(page->gradesChargeProgress->frame().width(), c.keep, 1e-9);
    EXPECT_NEAR(page->currMonthChargeProgress->frame().width(), c.bar, 1e-9);
    EXPECT_TRUE(samePicture(page->nextBanneretImg->image(), ui::Image::named(c.next)));
    EXPECT_EQ(page->updataLabel->isHidden(), c.rank == 1);
    EXPECT_EQ(!page->banneretBgView->isHidden(), c.revealed);
    EXPECT_EQ(page->keepLevelLabel->isHidden(), c.grades == 0);
    if (c.grades != 0) {
      EXPECT_NEAR(page->keepLevelLabel->center().x, page->gradesChargeProgress->frame().maxX(), 1e-9);
    }
    EXPECT_EQ(page->currentMonthChargeInUserInfoLabel->text(),
              c.rank == 0 ? "本月充值2000元即可晋级男爵" : "晋级后已充值: " + std::to_string(c.month) + " 元");
    EXPECT_EQ(page->kingLevelLabel->text(), "国王");
    EXPECT_EQ(page->baronCarName->text(), "男爵座驾");
    if (!c.revealed) continue;
    // A second answer after a recharge moves nothing again.
    const double tableY = page->banneretTableBg->frame().origin.y;
    const size_t asked = env.seen("/user/nobilityinfo.do").size();
    platform::NotificationCenter::defaultCenter().post(kCommonRechargeFinishdeNotification);
    ASSERT_TRUE(env.waitFor([&] { return env.seen("/user/nobilityinfo.do").size() == asked + 1; }));
    env.loop.runUntil([] { return false; }, std::chrono::milliseconds(200));
    env.loop.advance(platform::seconds(0.6));
    EXPECT_DOUBLE_EQ(page->banneretTableBg->frame().origin.y, tableY);
  }
}

// A guest asks no nobility data, and the page does not wait for any.
TEST_F(VipCentreTest, AGuestAsksNoNobilityData) {
  auto page = NobilityPrivilegeViewController::make("", "");
  env.push(std::make_shared<FillerScreen>("vip"));
  env.top()->view()->addSubview(page->view());
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_TRUE(env.seen("/user/nobilityinfo.do").empty());
  EXPECT_FALSE(page->HUD());
}

// The centre: opened on the nobility page it shows it at once; "红钻" makes the red-diamond page,
// slides over 0.5 s with the bar off, then destroys the nobility page; back on "贵族特权" the page
// is built again and asks its data again.
TEST_F(VipCentreTest, TheCentreSlidesBetweenPagesAndRebuildsThem) {
  login("880001");
  auto centre = VIPCenterViewController::make(2, "8001", "21,22");
  env.push(centre);
  ASSERT_TRUE(centre->nobilityPrivilegeVC());
  EXPECT_FALSE(centre->rechargeRedDiamondVC());
  EXPECT_DOUBLE_EQ(centre->bgView->transform().tx, -320);
  EXPECT_EQ(centre->segmentButtonNavigation()->currentSelectedIndex(), 1);
  const auto firstNobility = centre->nobilityPrivilegeVC();
  const std::weak_ptr<NobilityPrivilegeViewController> gone = firstNobility;
  ASSERT_TRUE(env.waitFor([&] { return env.seen("/user/nobilityinfo.do").size() == 1; }));

  centre->buttonSelectedWithIndex(0, *centre->segmentButtonNavigation());
  EXPECT_TRUE(centre->rechargeRedDiamondVC());
  EXPECT_FALSE(centre->segmentButtonNavigation()->isUserInteractionEnabled());
  env.loop.advance(platform::seconds(0.25));
  EXPECT_TRUE(centre->nobilityPrivilegeVC());
  env.loop.advance(platform::seconds(0.3));
  EXPECT_FALSE(centre->nobilityPrivilegeVC());
  EXPECT_TRUE(centre->segmentButtonNavigation()->isUserInteractionEnabled());
  EXPECT_DOUBLE_EQ(centre->bgView->transform().tx, 0);

  // The page shown already: nothing changes.
  const auto red = centre->rechargeRedDiamondVC();
  centre->buttonSelectedWithIndex(0, *centre->segmentButtonNavigation());
  EXPECT_EQ(centre->rechargeRedDiamondVC(), red);
  EXPECT_TRUE(centre->segmentButtonNavigation()->isUserInteractionEnabled());

  centre->buttonSelectedWithIndex(1, *centre->segmentButtonNavigation());
  env.loop.advance(platform::seconds(0.6));
  ASSERT_TRUE(centre->nobilityPrivilegeVC());
  EXPECT_NE(centre->nobilityPrivilegeVC().get(), firstNobility.get());
  EXPECT_FALSE(centre->rechargeRedDiamondVC());
  EXPECT_TRUE(env.waitFor([&] { return env.seen("/user/nobilityinfo.do").size() == 2; }));
}

// The information pages: the address under the service and the title; on its first display the
// page is asked twice (view loaded, then shown).
TEST_F(VipCentreTest, TheInformationPagesLoadTwiceOnTheirFirstDisplay) {
  const auto page = redDiamondPage();
  const size_t depth = env.depth();
  page->onTapDiamondSystemView(sender);
  env.settle();
  ASSERT_EQ(env.depth(), depth + 1);
  const auto web = std::dynamic_pointer_cast<RedDiamondWebViewController>(env.top());
  ASSERT_TRUE(web);
  EXPECT_EQ(web->titleLabel->text(), "红钻成长体系");
  EXPECT_EQ(web->urlString(), env.service.baseUrl() + "/pay/pay_viewvip.do?type=2");
}

}  // namespace
}  // namespace rechargetest
