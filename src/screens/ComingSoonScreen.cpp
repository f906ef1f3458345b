/*
 * Builds a simple placeholder page in code and keeps its back button in step with the navigation
 * stack. viewDidLoad hands the screen to the static buildPage, which fills the owner's view and
 * could do so for another base screen as well. The button is not kept in a member: later calls
 * find it by its tag. Visibility is decided anew at every viewWillAppear, because the same screen
 * can be the root at one time and pushed at another.
 */
#include "screens/ComingSoonScreen.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace ui = platform::ui;

namespace {

// The link between buildPage, which sets the tag, and the two methods that look the button up by
// it.
constexpr int kBackButtonTag = 9101;
const ui::Color kTopBarColor{0.14, 0.15, 0.17, 1};
const ui::Color kPageColor{0.20, 0.21, 0.23, 1};

}  // namespace

ComingSoonScreen::ComingSoonScreen(std::string title, std::vector<std::string> parameters)
    : title_(std::move(title)), parameters_(std::move(parameters)) {}

void ComingSoonScreen::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  buildPage(*this, title_);
}

void ComingSoonScreen::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  // The way back shows only where there is one: above another screen of the stack.
  const auto navigation = navigationController();
  // With the stack [home, this] the button shows. With [this] or [this, other] it stays hidden,
  // because the screen is the root and has nothing below it to return to.
  const bool pushed =
      navigation && navigation->viewControllers().size() > 1 && navigation->viewControllers().front().get() != this;
  if (auto back = view()->viewWithTag(kBackButtonTag)) back->setHidden(!pushed);
}

void ComingSoonScreen::hideBackButton() {
  // Holds only until the next viewWillAppear, which sets the visibility from the stack again.
  if (auto back = view()->viewWithTag(kBackButtonTag)) back->setHidden(true);
}

// The owner must already be held by a shared_ptr, because the back button takes a weak reference
// to it; calling this from a constructor would throw.
void ComingSoonScreen::buildPage(BaseUIViewController& owner, const std::string& title) {
  const auto page = owner.view();
  const double width = page->bounds().width();
  page->setBackgroundColor(kPageColor);

  auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, kTopBarHeight});
  bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  bar->setBackgroundColor(kTopBarColor);
  page->addSubview(bar);

  // Equal margins of 60 keep the title centred in the bar: on a page 320 wide it runs from 60 to
  // 260.
  auto titleLabel = std::make_shared<ui::Label>(ui::Rect{60, 0, width - 120, kTopBarHeight});
  titleLabel->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  titleLabel->setText(title);
  titleLabel->setFont(ui::Font::boldSystemFont(17));
  titleLabel->setTextColor(ui::Color::white());
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  bar->addSubview(titleLabel);

  auto back = std::make_shared<ui::Button>(ui::Rect{4, 0, 64, kTopBarHeight});
  back->setTag(kBackButtonTag);
  back->setTitle("‹ 返回", ui::ControlStateNormal);
  back->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
  back->setTitleFont(ui::Font::systemFont(15));
  // The button lives in the owner's view, so holding the owner strongly here would keep both alive
  // for good.
  std::weak_ptr<BaseUIViewController> weakOwner =
      std::static_pointer_cast<BaseUIViewController>(owner.shared_from_this());
  back->addAction(
      "clickToBack:",
      [weakOwner](ui::Control&) {
        if (auto screen = weakOwner.lock()) screen->customPopViewController();
      },
      ui::ControlEventTouchUpInside);
  // Added after the title, so the button lies on top where the two overlap, from x 60 to 68.
  bar->addSubview(back);

  auto line = std::make_shared<ui::Label>(ui::Rect{20, kTopBarHeight + 120, width - 40, 60});
  line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  // Zero lifts the line limit, which the text needs: it holds a line break and may wrap further.
  line->setNumberOfLines(0);
  line->setText(title + "\n" + kComingSoonText);
  line->setFont(ui::Font::systemFont(15));
  line->setTextColor(ui::Color{0.75, 0.75, 0.78, 1});
  line->setTextAlignment(ui::TextAlignment::Center);
  page->addSubview(line);
}
