// Feedback: the lengths and counters, the checks before sending, the return key, the request and
// what follows it; the about page's version, contacts and fold-out panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "BubbleText.h"
#include "account/settings/AboutViewController.h"
#include "account/settings/FeedbackRules.h"
#include "account/settings/FeedbackViewController.h"
#include "peers/world/WorldReplies.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

namespace {

namespace ui = platform::ui;

// Appends whole strings, so a unit may be a character of several bytes. A count of zero or less
// gives the empty string.
std::string repeat(const std::string& unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// The environment is declared before the screen, so it exists when the screen is made and outlives
// it at the end. The constructor pushes the screen, so a test starts with it on the stack.
struct FeedbackFixture {
  AccountTestEnvironment env;
  std::shared_ptr<FeedbackViewController> screen = FeedbackViewController::make();
  FeedbackFixture() { env.push(screen); }
  // Types into the text as a user would: asked first, then changed.
  bool typeContent(const std::string& text) {
    auto& view = *screen->contentTextView();
    // A refused text leaves the view as it was and skips the change callback, so false means that
    // nothing was typed here.
    if (!screen->textViewShouldChangeTextInRange(view, {}, text)) return false;
    view.setText(view.text() + text);
    screen->textViewDidChange(view);
    return true;
  }
  // Adds to the end of the contact field if the screen agrees. Unlike typeContent, it calls no
  // change callback afterwards.
  bool typeContact(const std::string& text) {
    auto& field = *screen->contactTextField();
    if (!screen->textFieldShouldChangeCharactersInRange(field, {}, text)) return false;
    field.setText(field.text() + text);
    return true;
  }
};

}  // namespace

// An ideograph weighs 1 and a Latin letter 0.5, and the sum of both texts may equal the limit. So
// 49 ideographs and two letters make 49 + 0.5 + 0.5 = 50 and pass, while 50 ideographs and one
// letter make 50.5 and fail.
TEST(Feedback, LengthsCountIdeographsWholeAndOtherCharactersHalf) {
  const struct {
    std::string current;
    std::string inserted;
    double limit;
    bool accepted;
  } cases[] = {
      {repeat("好", 499), "好", 500, true},     // exactly 500
      {repeat("好", 500), "好", 500, false},    // one more
      {repeat("a", 999), "a", 500, true},       // 1,000 Latin letters count 500
      {repeat("好", 50), "a", 50, false},       // 50.5
      {repeat("好", 50), "", 50, true},         // a deletion always passes
      {repeat("好", 49) + "a", "a", 50, true},  // 50
  };
  for (const auto& c : cases) {
    // A failure prints the sizes in bytes, not the weights that the rule compares.
    EXPECT_EQ(FeedbackRules::acceptsInsertion(c.current, c.inserted, c.limit), c.accepted)
        << c.current.size() << " + " << c.inserted;
  }
  // The counter drops the half: three ideographs and a letter weigh 3.5 and show as 3, and so do
  // seven letters.
  EXPECT_EQ(FeedbackRules::counter(repeat("好", 3) + "a", 50), "3/50");
  EXPECT_EQ(FeedbackRules::counter(repeat("a", 7), 500), "3/500");
}

// The empty content is reported before an overlong contact: the second row's contact weighs 60,
// over the limit of 50, yet the refusal is the one for empty content.
TEST(Feedback, SubmittingChecksTheTextsInOrder) {
  const struct {
    std::string contact;
    std::string content;
    // The empty string stands for no refusal, as in the last two rows, whose texts fill their
    // limits without passing them.
    std::string refusal;
  } cases[] = {
      {"", "", FeedbackRules::kEmptyContent},
      {repeat("好", 60), "", FeedbackRules::kEmptyContent},
      {repeat("好", 50) + "a", "好", FeedbackRules::kContactTooLong},
      {"", repeat("好", 501), FeedbackRules::kContentTooLong},
      {"", repeat("好", 500), ""},
      {repeat("a", 100), repeat("a", 1000), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FeedbackRules::refusal(c.contact, c.content), c.refusal);
}

TEST(Feedback, CountersAndTheSendButtonFollowTheTexts) {
  FeedbackFixture f;
  EXPECT_EQ(f.screen->wordsUpLab()->text(), "0/50");
  EXPECT_EQ(f.screen->wordsDownLab()->text(), "0/500");
  EXPECT_FALSE(f.screen->sendButton()->isEnabled());
  // Two ideographs and three letters weigh 2 + 1.5 = 3.5, shown as 3. Content alone enables the
  // send button, as the contact is still empty here.
  ASSERT_TRUE(f.typeContent("你好abc"));
  EXPECT_EQ(f.screen->wordsDownLab()->text(), "3/500");
  EXPECT_TRUE(f.screen->sendButton()->isEnabled());
  ASSERT_TRUE(f.typeContact(repeat("好", 50)));
  EXPECT_FALSE(f.typeContact("a"));  // 50.5 cannot be typed
  // Clearing goes through the field's own action, not through typeContact, and the counter must
  // still return to zero.
  f.screen->contactTextField()->performClear();
  f.env.settle();
  EXPECT_EQ(f.screen->wordsUpLab()->text(), "0/50");
}

TEST(Feedback, TheReturnKeySubmitsInsteadOfBreakingTheLine) {
  FeedbackFixture f;
  // The return key arrives as an inserted line break. The screen refuses the insertion and submits
  // instead, so typeContent gives false whether or not the submission goes out.
  EXPECT_FALSE(f.typeContent("\n"));  // nothing inserted
  EXPECT_EQ(menuBubbleText(*f.screen), FeedbackRules::kEmptyContent);
  EXPECT_TRUE(f.env.seen("/system/reportsuggestion.do").empty());
  ASSERT_TRUE(f.typeContent("直播卡顿"));
  EXPECT_FALSE(f.typeContent("\n"));
  ASSERT_TRUE(f.env.waitFor([&] { return !f.env.seen("/system/reportsuggestion.do").empty(); }));
  const auto sent = f.env.seen("/system/reportsuggestion.do").back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.params.at("content"), "直播卡顿");
  // A missing key would make at() throw, so this also proves that the field is sent when the
  // contact is empty.
  EXPECT_EQ(sent.params.at("info"), "");  // no contact: an empty field
}

TEST(Feedback, ASentFeedbackThanksTakesNoTouchesAndClosesTwoSecondsLater) {
  FeedbackFixture f;
  ASSERT_TRUE(f.typeContact("qq:10001"));
  ASSERT_TRUE(f.typeContent(repeat("好", 500)));
  f.screen->submitButtonEvent(*f.screen->sendButton());
  ASSERT_TRUE(f.env.waitFor([&] { return menuBubbleText(*f.screen) == FeedbackViewController::kThanks; }));
  EXPECT_EQ(f.env.seen("/system/reportsuggestion.do").back().params.at("info"), "qq:10001");
  EXPECT_FALSE(f.screen->view()->isUserInteractionEnabled());
  EXPECT_EQ(f.env.top(), f.screen);
  // The loop's clock is moved by hand: at 1.5 seconds the screen must still be there, and at 2.5
  // the two seconds have passed and it must be gone.
  f.env.loop.advance(platform::seconds(1.5));
  EXPECT_EQ(f.env.top(), f.screen);
  f.env.loop.advance(platform::seconds(1));
  f.env.settle();
  EXPECT_NE(f.env.top(), f.screen);
}

TEST(Feedback, AFailureKeepsTheTextsAndSaysWhy) {
  struct Case {
    platform::NetworkStatus network;
    const char* bubble;
  };
  // Both rounds have the same refusing handler and differ in the reported network status, so it is
  // that status which decides between the two bubbles.
  for (const auto& c : {Case{platform::NetworkStatus::ReachableViaWiFi, FeedbackViewController::kFailed},
                        Case{platform::NetworkStatus::NotReachable, FeedbackViewController::kNoNetwork}}) {
    FeedbackFixture f;
    f.env.service.setHandler("/system/reportsuggestion.do",
                             [](const peers::HttpServicePeer::Seen&) { return peers::world::refused(301, "busy"); });
    f.env.network.setStatus(c.network);
    ASSERT_TRUE(f.typeContent("好"));
    f.screen->submitButtonEvent(*f.screen->sendButton());
    ASSERT_TRUE(f.env.waitFor([&] { return menuBubbleText(*f.screen) == c.bubble; }));
    EXPECT_EQ(f.screen->contentTextView()->text(), "好");
    EXPECT_TRUE(f.screen->view()->isUserInteractionEnabled());
    EXPECT_EQ(f.env.top(), f.screen);
  }
}

TEST(About, ShowsTheVersionAndTheConfiguredContacts) {
  AccountTestEnvironment env;
  // This is a copy, so the changes count once setConfigItem stores it, which happens before the
  // screen is made.
  ConfigurationItem config = NetConfiguration::sharedNetConfig().configItem();
  config.about_tel = "400-800-1234";
  config.about_qq = "10001";
  config.about_email = "service@kuvkuv.com";
  config.about_weibo = std::nullopt;  // missing: the label stays empty
  NetConfiguration::sharedNetConfig().setConfigItem(config);
  const auto screen = AboutViewController::make();
  env.push(screen);
  EXPECT_EQ(screen->tipsLab()->text(), "V" + NetConfiguration::sharedNetConfig().getVersion());
  EXPECT_EQ(screen->phoneLab()->text(), "400-800-1234");
  EXPECT_EQ(screen->qqLab()->text(), "10001");
  EXPECT_EQ(screen->emailLab()->text(), "service@kuvkuv.com");
  EXPECT_EQ(screen->weiboLab()->text(), "");
}

// The footer starts at 356 on a screen 480 high and at 426 on one 568 high. Opening the panel adds
// 220, giving 576 and 646, and a second tap takes it back.
TEST(About, TheFooterStartsByTheScreensHeightAndMovesWithThePanel) {
  for (const double screenHeight : {480.0, 568.0}) {
    AccountTestEnvironment env;
    // The height must be set before the screen is made and pushed, because the footer's first
    // position depends on it.
    ui::Screen::main().setSize({320, screenHeight});
    const auto screen = AboutViewController::make();
    env.push(screen);
    const double top = screenHeight > 480 ? 426 : 356;
    EXPECT_DOUBLE_EQ(screen->footerView()->frame().origin.y, top);
    EXPECT_DOUBLE_EQ(screen->infoView()->frame().size.height, 0);
    screen->animationButtonEvent(*std::make_shared<ui::Control>());
    env.settle();
    EXPECT_TRUE(screen->isHit());
    EXPECT_DOUBLE_EQ(screen->footerView()->frame().origin.y, top + 220);
    EXPECT_DOUBLE_EQ(screen->infoView()->frame().size.height, 220);
    // The content grows by the panel's 220, so the footer that was pushed down can still be
    // scrolled to.
    EXPECT_DOUBLE_EQ(screen->scrollView()->contentSize().height, screen->scrollView()->bounds().height() + 220);
    screen->animationButtonEvent(*std::make_shared<ui::Control>());
    env.settle();
    EXPECT_FALSE(screen->isHit());
    EXPECT_DOUBLE_EQ(screen->footerView()->frame().origin.y, top);
    EXPECT_DOUBLE_EQ(screen->infoView()->alpha(), 0);
  }
}
