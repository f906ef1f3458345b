/*
 * Covers a host view with a failure notice while the network is down and takes it away again.
 * checkNetState picks between addRefreshPage and removeRefreshPage, and both find the page through
 * its tag in the host, so no pointer to it is kept. Pressing the button only runs the caller's
 * refresh; the page stays until one of these calls removes it.
 */
#include "screens/NoNetworkPage.h"

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/BaseUIViewController.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Size kPictureSize{116, 121};
constexpr double kPictureCenterY = 44;
constexpr ui::Size kTextSize{285, 40};
constexpr double kTextBelowPicture = 24;  // the text's centre below the picture's height
constexpr ui::Size kButtonSize{150, 40};
constexpr double kButtonBelowText = 62;  // the button's centre below the text's bottom
constexpr int kTextGrey = 141;
constexpr double kTextFontSize = 16;
constexpr char kPicture[] = "Index_emptyHistory";
constexpr char kButtonNormal[] = "person_cleancachebtn_normal";
constexpr char kButtonHighlight[] = "person_cleancachebtn_highlight";
}  // namespace

NoNetworkPage::NoNetworkPage(Key) : ui::View(ui::Rect{{0, 0}, kSize}) {
  setBackgroundColor(ui::Color::clear());
  setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin);
  setTag(kTag);
}

void NoNetworkPage::build(std::function<void()> refresh) {
  // The layout runs downwards: the text's centre is at 121 + 24 = 145, so it spans 125 to 165, and
  // the button's centre is at 165 + 62 = 227, so it spans 207 to 247.
  const double midX = kSize.width / 2;
  auto picture = std::make_shared<ui::ImageView>(ui::Rect{{0, 0}, kPictureSize});
  picture->setImage(ui::Image::named(kPicture));
  picture->setCenter({midX, kPictureCenterY});
  addSubview(picture);

  auto text = std::make_shared<ui::Label>(ui::Rect{{0, 0}, kTextSize});
  text->setText(kFailureText);
  text->setNumberOfLines(2);
  text->setTextAlignment(ui::TextAlignment::Center);
  text->setFont(ui::Font::systemFont(kTextFontSize));
  text->setTextColor(ui::Color::rgb255(kTextGrey, kTextGrey, kTextGrey));
  text->setBackgroundColor(ui::Color::clear());
  text->setCenter({midX, kPictureSize.height + kTextBelowPicture});
  addSubview(text);

  auto button = std::make_shared<ui::Button>(ui::Rect{{0, 0}, kButtonSize});
  button->setTitle(kRefreshTitle, ui::ControlStateNormal);
  button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  button->setBackgroundImage(ui::Image::named(kButtonNormal), ui::ControlStateNormal);
  button->setBackgroundImage(ui::Image::named(kButtonHighlight), ui::ControlStateHighlighted);
  // Reads the text's frame, so the text must have been centred first.
  button->setCenter({midX, text->frame().maxY() + kButtonBelowText});
  // An empty function would throw when called, so without one the button gets no action.
  if (refresh)
    button->addAction(
        "refreshPage", [refresh](ui::Control&) { refresh(); }, ui::ControlEventTouchUpInside);
  addSubview(button);
}

bool NoNetworkPage::pointInside(ui::Point p) const {
  if (View::pointInside(p)) return true;
  // The part frames and p share the page's coordinates. This also covers the top of the picture,
  // which starts at 44 - 60.5 = -16.5.
  for (const auto& part : subviews()) {
    if (part->frame().contains(p)) return true;
  }
  return false;
}

void NoNetworkPage::addRefreshPage(ui::View& host, const std::shared_ptr<ui::View>& content,
                                   std::function<void()> refresh) {
  // Repeated calls while offline do not stack pages; the page already there keeps its first
  // refresh.
  if (host.viewWithTag(kTag)) return;
  auto page = std::make_shared<NoNetworkPage>(Key{});
  page->build(std::move(refresh));
  if (content) {
    // A centre is given in the superview's coordinates, so this fits when content lies directly in
    // host.
    page->setCenter(content->center());
    content->setUserInteractionEnabled(false);
  } else {
    page->setCenter(host.bounds().center());
  }
  host.addSubview(page);
  host.bringSubviewToFront(page.get());
}

void NoNetworkPage::removeRefreshPage(ui::View& host, const std::shared_ptr<ui::View>& content) {
  if (const auto page = host.viewWithTag(kTag)) page->removeFromSuperview();
  // Done even when no page was found, so content cannot stay blocked after the call.
  if (content) content->setUserInteractionEnabled(true);
}

void NoNetworkPage::checkNetState(ui::View& host, const std::shared_ptr<ui::View>& content,
                                  std::function<void()> refresh) {
  if (BaseUIViewController::checkNetIsEnable()) {
    removeRefreshPage(host, content);
  } else {
    addRefreshPage(host, content, std::move(refresh));
  }
}
