/*
 * Builds, shows and closes the alert that ends a recharge. initWithTitle loads the layout and lets
 * prepare turn it into the submitted or the success form; showAlert then puts it over the key
 * window. Both buttons and the back command end in pressed(), which starts the hiding animation
 * and then tells the delegate. An alert serves one showing, because neither the hiding flag nor
 * the shrunken panel is set back.
 */
#include "recharge/result/ResultAlert.h"

#include <ctime>

#include "platform/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/SpringIn.h"
#include "platform/ui/Window.h"
#include "recharge/result/CoustomLabel.h"

namespace ui = platform::ui;

namespace {
constexpr char kShakeKey[] = "resultAlertShake";
constexpr char kHideName[] = "resultAlertHide";
constexpr double kHiddenScale = 0.5;
}  // namespace

const ui::LayoutBindings& ResultAlert::layoutBindings() {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<ResultAlert>()
                                              .outlet("contentView", &ResultAlert::contentView)
                                              .outlet("titleLabel", &ResultAlert::titleLabel)
                                              .outlet("detailLabel", &ResultAlert::detailLabel)
                                              .outlet("timeLabel", &ResultAlert::timeLabel)
                                              .outlet("leftBtn", &ResultAlert::leftBtn)
                                              .outlet("rightBtn", &ResultAlert::rightBtn)
                                              .outlet("rightIcon", &ResultAlert::rightIcon)
                                              .outlet("lineH", &ResultAlert::lineH)
                                              .outlet("submitSuccess", &ResultAlert::submitSuccess)
                                              .outlet("hours", &ResultAlert::hours)
                                              .outlet("reach", &ResultAlert::reach)
                                              .outlet("progressView", &ResultAlert::progressView)
                                              .action("leftBtnPress:", &ResultAlert::leftBtnPress)
                                              .action("rightBtnPress:", &ResultAlert::rightBtnPress);
  return table;
}

// The alert itself is the layout's owning view, so the loader fills its outlets directly. The
// delegate is kept weakly and may be gone by the time a button is pressed.
std::shared_ptr<ResultAlert> ResultAlert::initWithTitle(const std::string& title, const std::string& detailTitle,
                                                        int32_t alertType, std::weak_ptr<ResultAlertDelegate> delegate,
                                                        const std::string& userID, const std::string& kuvCoins) {
  auto alert = std::make_shared<ResultAlert>(Key{});
  ui::LayoutOwner owner;
  owner.view = alert;
  const auto loaded = ui::LayoutLoader::load(kLayoutName, owner, layoutBindings());
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  // These two are used without a null check in prepare, showAlert and hideAlert, so the alert is
  // refused without them. The parts prepare fills or hides are tested where they are used.
  if (!alert->contentView || !alert->titleLabel) {
    platform::Log::error("layout %s: the panel or its title is missing", kLayoutName);
    return nullptr;
  }
  // The fields must be set before prepare(), which hands the user id and the coins to the credited
  // line.
  alert->delegate_ = std::move(delegate);
  alert->userID_ = userID;
  alert->kuvCoins_ = kuvCoins;
  alert->prepare(title, detailTitle, alertType);
  return alert;
}

void ResultAlert::prepare(const std::string& title, const std::string& detail, int32_t alertType) {
  titleLabel->setText(title);
  // The submitted form keeps the layout as loaded and only fills in texts; the code below is for
  // the success form.
  if (alertType == kSubmittedType) {
    if (detailLabel) detailLabel->setText(detail);
    if (timeLabel) timeLabel->setText(getLocalTime());
    return;
  }
  // The casts give the braced list one element type, shared_ptr<View>, since the two labels have a
  // type of their own. Parts the layout lacks are null and skipped.
  for (const auto& part : {rightIcon, lineH, std::static_pointer_cast<ui::View>(detailLabel),
                           std::static_pointer_cast<ui::View>(timeLabel), submitSuccess, hours, reach, progressView}) {
    if (part) part->setHidden(true);
  }
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  // Only y changes: a centre at (160, 40) goes to (160, 36).
  const ui::Point centre = titleLabel->center();
  titleLabel->setCenter({centre.x, centre.y - kTitleLift});
  // The frame is in the panel's coordinates, so the line moves and scales with the panel.
  creditedLine_ = std::make_shared<CoustomLabel>(userID_, kuvCoins_, kCreditedLineFrame);
  contentView->addSubview(creditedLine_);
}

// Without a key window the alert is not shown, and neither the caller nor the delegate is told.
void ResultAlert::showAlert() {
  const auto window = ui::Application::shared().keyWindow();
  if (!window) return;
  setFrame(window->bounds());
  window->addSubview(shared_from_this());
  ui::springIn(*contentView, kShowSeconds, kShakeKey);
}

void ResultAlert::hideAlert() {
  // Set before the animation starts, so that handleBack already knows the alert is leaving while
  // it is still in the window.
  hiding_ = true;
  const auto self = std::static_pointer_cast<ResultAlert>(shared_from_this());
  ui::AnimationParams hide;
  hide.name = kHideName;
  hide.duration = kHideSeconds;
  // The animation holds the alert until it has left the window.
  hide.completion = [self](bool) { self->removeFromSuperview(); };
  const auto panel = contentView;
  ui::animate(hide, [&] { panel->setTransform(ui::AffineTransform::scale(kHiddenScale, kHiddenScale)); });
}

// Hiding starts before the delegate is told, so the alert is already on its way out when the
// delegate acts. If the delegate is gone, the alert still closes.
void ResultAlert::pressed(int64_t index) {
  const auto self = shared_from_this();  // kept through the delegate's call
  hideAlert();
  if (const auto delegate = delegate_.lock()) delegate->alert(*this, index);
}

void ResultAlert::leftBtnPress() { pressed(0); }

platform::ui::BackAnswer ResultAlert::backAnswer() {
  // Leaving already, it still keeps the back from the screen under it.
  return superview() ? platform::ui::BackAnswer::kGoes : platform::ui::BackAnswer::kPass;
}

bool ResultAlert::handleBack() {
  if (!superview()) return false;
  // Takes the back command without a second press, which would tell the delegate twice.
  if (hiding_) return true;
  if (leftBtn && !leftBtn->isHidden()) {
    leftBtnPress();
  } else {
    rightBtnPress();
  }
  return true;
}
void ResultAlert::rightBtnPress() { pressed(1); }

std::string ResultAlert::getLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r writes into the caller's own struct, not into a buffer shared with other callers
  // as localtime does.
  localtime_r(&now, &local);
  // "23:59" and its ending zero take 6 of the 8 bytes; a longer format needs a larger buffer, or
  // strftime returns 0 and leaves the text undefined.
  char text[8];
  std::strftime(text, sizeof text, "%H:%M", &local);
  return text;
}
