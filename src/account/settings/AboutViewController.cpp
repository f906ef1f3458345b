/*
 * Shows the version and a contacts panel that folds open and shut. viewDidLoad places the folded
 * panel and the footer, fills the labels and stores offY_, the screen-dependent shift that
 * animationButtonEvent later adds to the footer's position. Each tap on the fold control flips
 * isHit_ and derives the panel height, scroll range, footer position and arrow image from it.
 * Views come in through the layout bindings, and each outlet is tested for null before it is used.
 */
#include "account/settings/AboutViewController.h"

#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "foundation/KuvSkinManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Color kAboutBackground = ui::Color::rgb255(245, 240, 240);
}  // namespace

std::shared_ptr<AboutViewController> AboutViewController::make() { return std::make_shared<AboutViewController>(); }

const ui::LayoutBindings& AboutViewController::layoutBindings() const {
  using C = AboutViewController;
  // Built on the first call and shared by all instances, which works because the entries are
  // member pointers and not tied to one object.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("scrollView", &C::scrollView_)
                                              .outlet("infoView", &C::infoView_)
                                              .outlet("footerView", &C::footerView_)
                                              .outlet("arrowView", &C::arrowView_)
                                              .outlet("tipsLab", &C::tipsLab_)
                                              .outlet("phoneLab", &C::phoneLab_)
                                              .outlet("qqLab", &C::qqLab_)
                                              .outlet("emailLab", &C::emailLab_)
                                              .outlet("weiboLab", &C::weiboLab_)
                                              .outlet("websiteLab", &C::websiteLab_)
                                              .outlet("businessLab", &C::businessLab_)
                                              .action("animationButtonEvent:", &C::animationButtonEvent)
                                              .action("backButtonEvent:", &C::backButtonEvent);
  return table;
}

void AboutViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // Only the height is folded to zero; position and width are already those of the open panel.
  if (infoView_) infoView_->setFrame({kPanelX, kPanelTop, kPanelWidth, 0});
  view()->setBackgroundColor(kAboutBackground);
  // The comparison is strict: a height of 480 gives 0 and a footer at 356, a height of 568 gives
  // 70 and a footer at 426.
  offY_ = ui::Screen::main().bounds().height() > kShortScreenHeight ? kTallScreenOffset : 0;
  if (footerView_) {
    auto frame = footerView_->frame();
    frame.origin.y = offY_ + kFooterTop;
    footerView_->setFrame(frame);
  }
  if (tipsLab_) tipsLab_->setText("V" + NetConfiguration::sharedNetConfig().getVersion());
  const ConfigurationItem config = NetConfiguration::sharedNetConfig().configItem();
  // The pairs point into the outlets and the local config, so config has to outlive the loop.
  const std::pair<const std::shared_ptr<ui::Label>*, const std::optional<std::string>*> contacts[] = {
      {&phoneLab_, &config.about_tel},   {&qqLab_, &config.about_qq},           {&emailLab_, &config.about_email},
      {&weiboLab_, &config.about_weibo}, {&websiteLab_, &config.about_website}, {&businessLab_, &config.about_business},
  };
  for (const auto& [label, value] : contacts) {
    if (*label) (*label)->setText(value->value_or(""));
  }
}

void AboutViewController::animationButtonEvent(ui::Control& /*sender*/) {
  isHit_ = !isHit_;
  const bool open = isHit_;
  // The animation block works on copies of the pointers and numbers, not on this, so it doesn't
  // depend on the controller's lifetime.
  const auto info = infoView_;
  const auto scroll = scrollView_;
  const auto footer = footerView_;
  const double offY = offY_;
  ui::animate(kFoldSeconds, [open, info, scroll, footer, offY] {
    const double height = open ? kPanelOpenHeight : 0;
    if (info) {
      info->setAlpha(open ? 1 : 0);
      info->setFrame({kPanelX, kPanelTop, kPanelWidth, height});
    }
    if (scroll) {
      const auto bounds = scroll->bounds().size;
      // Folded, the content is exactly as large as the bounds; open, bounds 568 high give 788 to
      // scroll through.
      scroll->setContentSize({bounds.width, bounds.height + height});
    }
    if (footer) {
      auto frame = footer->frame();
      // Computed from the constants, not from the current position, so repeated taps don't add up:
      // with offY 70 it alternates between 426 and 646.
      frame.origin.y = offY + kFooterTop + height;
      footer->setFrame(frame);
    }
  });
  if (arrowView_) {
    arrowView_->setImage(
        KuvSkinManager::sharedManager().imageNamed(open ? "personal_about_downArrow" : "personal_about_rightArrow"));
  }
}

void AboutViewController::backButtonEvent(ui::Control& /*sender*/) { customPopViewController(); }
