// Registration: the container's pages, the picture code's count-down on the virtual clock, the
// account-number and phone registrations against the loopback service, and the SMS wait.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "account/RegisteredSuccessViewController.h"
#include "account/UserRegisteredViewController.h"
#include "account/VerifyPictureSource.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/NotificationLog.h"

namespace {

// Answers each fetch on the next turn with a picture whose code is "c<n>", or with nothing
// once `failing`.
class ScriptedPictures : public VerifyPictureSource {
 public:
  // The URL is recorded before anything else, so the list's size is the ordinal of the current
  // fetch: the first one answers "c1", the second "c2". A failing fetch is recorded too and uses
  // up its number. Whether it fails is settled here, so changing `failing` later does not alter an
  // answer already held or posted.
  void fetch(const std::string& url, Completion done) override {
    urls.push_back(url);
    std::optional<VerifyPicture> picture;
    if (!failing) {
      picture = VerifyPicture{"c" + std::to_string(urls.size()), platform::graphics::Image::fromRGBA(1, 1, kPixel, 1)};
    }
    // A held answer stays here until release(), which lets a test look at the page between the
    // request and its answer.
    if (holding) {
      held.emplace_back([done = std::move(done), picture] { done(picture); });
      return;
    }
    // The answer is posted, not given inside fetch(), so a test has to run the loop before it can
    // see the new code.
    platform::RunLoop::main().postAsync([done = std::move(done), picture] { done(picture); });
  }
  // Answers the fetches held so far.
  void release() {
    // The list is moved out and holding is switched off before any answer runs. A completion that
    // fetches again is then posted to the loop and cannot change the vector being walked.
    auto answers = std::move(held);
    held.clear();
    holding = false;
    for (auto& answer : answers) answer();
  }
  bool holding = false;
  std::vector<std::function<void()>> held;
  // One opaque RGBA pixel, enough for fromRGBA to build a 1 by 1 image.
  static constexpr uint8_t kPixel[4] = {1, 2, 3, 255};
  std::vector<std::string> urls;
  bool failing = false;
};

// Swaps the process-wide picture source for the scripted one and puts the old one back on leaving
// the scope. The member initialiser saves the old source before the constructor body replaces it,
// so it has to stay an initialiser. Create this before the screen, so that the page's first fetch
// already reaches the script.
struct ScopedPictures {
  std::shared_ptr<VerifyPictureSource> previous = VerifyPictureSource::shared();
  std::shared_ptr<ScriptedPictures> source = std::make_shared<ScriptedPictures>();
  ScopedPictures() { VerifyPictureSource::shared() = source; }
  ~ScopedPictures() { VerifyPictureSource::shared() = previous; }
};

std::string label(const std::shared_ptr<platform::ui::Label>& l) { return l ? l->text() : "<none>"; }

TEST(Registration, ThePhonePageIsOfferedOnlyWhenTheConfigurationSaysSo) {
  for (const bool phone : {true, false}) {
    AccountTestEnvironment env;
    ScopedPictures pictures;
    // This is a copy: changing the flag has no effect until the item is set back, and that happens
    // before the screen is made.
    auto config = NetConfiguration::sharedNetConfig().configItem();
    config.showMobleReg = phone;
    NetConfiguration::sharedNetConfig().setConfigItem(config);
    const auto screen = UserRegisteredViewController::make();
    env.push(screen);
    // With the phone page on offer there is a segment to switch by and the plain top label is
    // hidden. Without it the label takes the segment's place. Either way just one of the two pages
    // exists at the start; the other tests create the account page by selecting index 1.
    EXPECT_EQ(static_cast<bool>(screen->segment()), phone);
    EXPECT_EQ(screen->regTopLabel->isHidden(), phone);
    EXPECT_EQ(static_cast<bool>(screen->phonePage()), phone);
    EXPECT_EQ(static_cast<bool>(screen->accountPage()), !phone);
    // No picture before the popup of the phone page; the account page fetches one at once.
    EXPECT_EQ(pictures.source->urls.size(), phone ? 0u : 1u);
  }
}

TEST(Registration, ThePictureCodeCountsDownAndIsRenewedEverySixtySeconds) {
  AccountTestEnvironment env;
  ScopedPictures pictures;
  const auto screen = UserRegisteredViewController::make();
  env.push(screen);
  screen->buttonSelectedWithIndex(1, *screen->segment());
  const auto page = screen->accountPage();
  // The scripted answer is waiting on the loop; without this turn the code would not yet be "c1".
  env.loop.runUntilIdle();
  ASSERT_EQ(pictures.source->urls.size(), 1u);
  EXPECT_EQ(pictures.source->urls[0], env.service.baseUrl() + "/verify/v2/0.gif");
  EXPECT_EQ(page->picture().verifyCode(), "c1");
  EXPECT_EQ(label(page->timerLabel), "60秒");
  env.loop.advance(platform::seconds(1));
  EXPECT_EQ(label(page->timerLabel), "59秒");
  // 1 second and then 58 have passed, so 60 - 59 leaves 1 and no renewal is due yet.
  env.loop.advance(platform::seconds(58));
  EXPECT_EQ(label(page->timerLabel), "1秒");
  EXPECT_EQ(pictures.source->urls.size(), 1u);
  // Holding must begin before the sixtieth second. Otherwise the answer could arrive while the
  // clock advances and set the label back to 60 before the 0 is seen.
  pictures.source->holding = true;
  env.loop.advance(platform::seconds(1));
  EXPECT_EQ(label(page->timerLabel), "0秒");
  EXPECT_EQ(pictures.source->urls.size(), 2u);
  // release() runs the completion directly, so the label and code can be checked without another
  // turn of the loop.
  pictures.source->release();
  EXPECT_EQ(label(page->timerLabel), "60秒");
  EXPECT_EQ(page->picture().verifyCode(), "c2");
  // A failed fetch keeps the old picture and code.
  pictures.source->failing = true;
  page->reloadVerificationCodeButtonEvent();
  env.loop.runUntilIdle();
  EXPECT_EQ(page->picture().verifyCode(), "c2");
  // Back to the phone page: the count-down stops and shows 60; the account page again fetches.
  env.loop.advance(platform::seconds(5));
  screen->buttonSelectedWithIndex(0, *screen->segment());
  EXPECT_FALSE(page->picture().isCounting());
  EXPECT_EQ(label(page->timerLabel), "60秒");
  // Counted afresh because the failed renewal also added a URL. The source still fails here, which
  // does not matter: the check is that a request starts, not what it brings.
  const size_t before = pictures.source->urls.size();
  screen->buttonSelectedWithIndex(1, *screen->segment());
  EXPECT_EQ(pictures.source->urls.size(), before + 1);
}

TEST(Registration, WithoutNetworkAManualRenewalOnlySaysSo) {
  AccountTestEnvironment env;
  ScopedPictures pictures;
  const auto screen = UserRegisteredViewController::make();
  env.push(screen);
  screen->buttonSelectedWithIndex(1, *screen->segment());
  const size_t before = pictures.source->urls.size();
  // The network goes down only after the page's automatic first fetch has been counted, so any
  // increase would come from the manual renewal.
  env.network.setStatus(platform::NetworkStatus::NotReachable);
  screen->accountPage()->reloadVerificationCodeButtonEvent();
  EXPECT_EQ(pictures.source->urls.size(), before);
  EXPECT_TRUE(screen->accountPage()->textAlertView());
}

TEST(Registration, TheAccountPageChecksInOrderAndRegistersWithThePicturesCookieCode) {
  AccountTestEnvironment env;  // the real picture source against the loopback service
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  const auto screen = UserRegisteredViewController::make();
  env.push(screen);
  screen->buttonSelectedWithIndex(1, *screen->segment());
  const auto page = screen->accountPage();
  ASSERT_TRUE(env.waitFor([&] { return !page->picture().verifyCode().empty(); }));
  EXPECT_TRUE(page->veriCodeImageView->image());
  struct Step {
    std::string password, code, nickname;
    bool termsOff;
    std::string bubble;  // "" when a field takes the keyboard instead
  };
  // Each row gets one check further than the row before: empty password, empty code, a password
  // without digits, terms not accepted, then a nickname of two letters. Moving a row's fault to
  // another check needs all earlier fields valid, or an earlier refusal hides it.
  const std::vector<Step> refused = {
      {"", "1234", "", false, ""},
      {"abc123", "", "", false, ""},
      {"abcdef", "1234", "", false, "请输入正确格式的密码"},
      {"abc123", "1234", "", true, "请先同意KuvKuv服务条款"},
      {"abc123", "1234", "ab", false, UserKuvKuvRegisteredViewController::kBadNickname},
  };
  for (const auto& s : refused) {
    page->passwordTF->setText(s.password);
    page->verificationCodeTF->setText(s.code);
    page->niceNameTextField->setText(s.nickname);
    // showBoxStatus() toggles, so it is called only when the present state differs from the wanted
    // one. With the terms accepted, termsOff = true gives true != false and toggles; termsOff =
    // false gives false != false and leaves them.
    if (s.termsOff != !page->showProvision()) page->showBoxStatus();
    BaseUIViewController::alertViewExist();
    page->registeredButtonEvent();
    if (s.bubble.empty()) {
      EXPECT_FALSE(page->textAlertView()) << s.password << "/" << s.code;
    } else {
      ASSERT_TRUE(page->textAlertView()) << s.bubble;
    }
    env.settle();
    env.loop.advance(platform::seconds(3));  // the bubble goes
  }
  if (!page->showProvision()) page->showBoxStatus();
  // All five refusals happened on the page itself, without a request to the service.
  EXPECT_TRUE(env.seen("/user/reg.do").empty());

  // The log must exist before the button is pressed, or the login notification could be missed.
  testsupport::NotificationLog log({UserLoginSuccessNotification});
  page->passwordTF->setText("abc123");
  page->niceNameTextField->setText("新朋友");
  // The code is read at this moment and not kept from the start, because a renewal in between
  // would make an older one stale.
  page->verificationCodeTF->setText(page->picture().verifyCode());
  page->registeredButtonEvent();
  ASSERT_TRUE(env.waitFor([&] { return log.count(UserLoginSuccessNotification) == 1; }));
  const auto sent = env.seen("/user/reg.do");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.at("username"), "");
  EXPECT_EQ(sent[0].params.at("nickname"), "新朋友");
  // The text typed was the picture's own code, so the two code parameters carry the same value.
  EXPECT_EQ(sent[0].params.at("headercode"), sent[0].params.at("webverifycode"));
  auto& users = UserManager::shareUserManager();
  EXPECT_TRUE(users.isLogin());
  EXPECT_EQ(users.platType(), "1");
  // The username was sent empty, so the saved account has to be the number the service assigned.
  EXPECT_EQ(users.getSavingUserAccount(), users.userItem()->userID);
  EXPECT_EQ(users.getSavingUserPassword(), "abc123");
  env.settle();
  const auto success = std::dynamic_pointer_cast<RegisteredSuccessViewController>(env.top());
  ASSERT_TRUE(success);
  EXPECT_EQ(success->popViewLevel(), 0);
  EXPECT_EQ(success->accountTV->text(), users.userItem()->userID);
  // The page is done: its picture is renewed no more.
  EXPECT_FALSE(page->picture().isCounting());
  const size_t fetched = page->picture().fetchCount();
  // 120 seconds cover two full count-downs; a timer still running would have raised the fetch
  // count.
  env.loop.advance(platform::seconds(120));
  EXPECT_EQ(page->picture().fetchCount(), fetched);
}

TEST(Registration, ARefusedRegistrationShowsTheServiceTextAndFetchesANewPicture) {
  AccountTestEnvironment env;
  const auto screen = UserRegisteredViewController::make();
  env.push(screen);
  screen->buttonSelectedWithIndex(1, *screen->segment());
  const auto page = screen->accountPage();
  ASSERT_TRUE(env.waitFor([&] { return !page->picture().verifyCode().empty(); }));
  const std::string first = page->picture().verifyCode();
  page->passwordTF->setText("abc123");
  page->verificationCodeTF->setText("0000" + first);  // never the code
  page->registeredButtonEvent();
  // The bubble and the new picture come from separate answers, so the wait needs both before
  // anything is checked.
  ASSERT_TRUE(env.waitFor([&] { return page->textAlertView() && page->picture().verifyCode() != first; }));
  EXPECT_FALSE(UserManager::shareUserManager().isLogin());
  // One fetch on opening the page and one after the refusal; a third would mean the refusal
  // renewed the picture twice.
  EXPECT_EQ(page->picture().fetchCount(), 2);
}

// Level 0 stands for the usual way back, on which the success page's enter control pops three
// screens; a room or the lottery sets 2. The success handler is called directly, so no
// registration request is needed.
TEST(Registration, SuccessFromARoomOrTheLotteryPopsTwoScreensElseThree) {
  struct Case {
    int64_t from;
    int64_t level;
  };
  for (const auto& c :
       {Case{UserRegisteredViewController::kFromLoginHub, 0}, Case{UserRegisteredViewController::kFromRoom, 2},
        Case{UserRegisteredViewController::kFromLottery, 2}}) {
    AccountTestEnvironment env;
    ScopedPictures pictures;
    const auto screen = UserRegisteredViewController::make(c.from);
    env.push(screen);
    screen->phoneNumberRegisterRequestSuccessWithUserAccount("880123", "tip");
    env.settle();
    const auto success = std::dynamic_pointer_cast<RegisteredSuccessViewController>(env.top());
    ASSERT_TRUE(success);
    EXPECT_EQ(success->popViewLevel(), c.level);
  }
}

TEST(Registration, ThePhonePageAsksForTheSmsBehindAPictureAndWaitsSixtySeconds) {
  AccountTestEnvironment env;
  const auto screen = UserRegisteredViewController::make();
  env.push(screen);
  const auto page = screen->phonePage();
  // A wrong number: the bubble, no popup.
  page->phoneTextField->setText("15412345678");
  page->getVerificationCodeButtonEvent();
  EXPECT_FALSE(page->popupShown());
  EXPECT_TRUE(page->textAlertView());
  page->phoneTextField->setText("13812345678");
  page->getVerificationCodeButtonEvent();
  EXPECT_TRUE(page->popupShown());
  EXPECT_TRUE(screen->maskView->superview());  // the top bar is covered
  // An empty picture code: the bubble, nothing sent.
  page->sendMessageAuthenticationCode();
  EXPECT_TRUE(env.seen("/user/getMsgCode.do").empty());
  ASSERT_TRUE(env.waitFor([&] { return !page->picture().verifyCode().empty(); }));
  page->verifyCodeTextField->setText(page->picture().verifyCode());
  page->sendMessageAuthenticationCode();
  // canRequestImageVerify() turning false marks the start of the SMS wait. The popup, the mask and
  // the picture's count-down must all be gone by then.
  ASSERT_TRUE(env.waitFor([&] { return !page->canRequestImageVerify(); }));
  EXPECT_FALSE(page->popupShown());
  EXPECT_FALSE(screen->maskView->superview());
  EXPECT_FALSE(page->picture().isCounting());
  ASSERT_TRUE(env.world->smsCodeFor("13812345678"));
  // During the wait the control does nothing with a good number, and still checks a bad one.
  page->getVerificationCodeButtonEvent();
  EXPECT_FALSE(page->popupShown());
  std::vector<std::string> shown;
  // The clock moves one second at a time so that every label is caught. Entry i is the text after
  // i + 1 seconds: entry 0 shows 59, entry 58 shows 1, and entry 59 offers a new request.
  for (int i = 0; i < 60; ++i) {
    env.loop.advance(platform::seconds(1));
    shown.push_back(label(page->getVeriCodeLab));
  }
  EXPECT_EQ(shown.front(), "获取验证码59");
  EXPECT_EQ(shown[58], "获取验证码1");
  EXPECT_EQ(shown.back(), "重新获取");
  EXPECT_TRUE(page->canRequestImageVerify());
  // The interval is back at its full 60, ready for another request.
  EXPECT_EQ(page->smsInterval(), 60);
}

TEST(Registration, APhoneRegistrationSavesTheNewKuvKuvNumberNotThePhone) {
  AccountTestEnvironment env;
  const auto screen = UserRegisteredViewController::make();
  env.push(screen);
  const auto page = screen->phonePage();
  const std::string phone = "18800001111";
  page->phoneTextField->setText(phone);
  page->getVerificationCodeButtonEvent();
  ASSERT_TRUE(env.waitFor([&] { return !page->picture().verifyCode().empty(); }));
  page->verifyCodeTextField->setText(page->picture().verifyCode());
  page->sendMessageAuthenticationCode();
  // The SMS code is taken from the service's world, as no real message is delivered; it exists
  // only after the request has been handled there.
  ASSERT_TRUE(env.waitFor([&] { return env.world->smsCodeFor(phone).has_value(); }));
  // The order of the checks: a wrong password format, then the terms.
  page->passwordTF->setText("123456");
  page->verificationCodeTF->setText(*env.world->smsCodeFor(phone));
  page->registeredButtonEvent();
  // "123456" has no letter and is refused on the page, even though the SMS code is right, so
  // nothing reaches the service.
  EXPECT_TRUE(env.seen("/user/regbyphone.do").empty());
  page->passwordTF->setText("abc12345");
  testsupport::NotificationLog log({UserLoginSuccessNotification});
  page->registeredButtonEvent();
  ASSERT_TRUE(env.waitFor([&] { return log.count(UserLoginSuccessNotification) == 1; }));
  auto& users = UserManager::shareUserManager();
  // The phone number only identifies the registration; the account saved for the next login is the
  // user ID from the answer.
  EXPECT_NE(users.getSavingUserAccount(), phone);
  EXPECT_EQ(users.getSavingUserAccount(), users.userItem()->userID);
  EXPECT_EQ(users.getSavingUserPassword(), "abc12345");
  env.settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<RegisteredSuccessViewController>(env.top()));
}

}  // namespace
