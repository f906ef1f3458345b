/*
 * Fills the header views from the current user and turns a balance answer into its display line.
 */
#include "recharge/RechargeUserHeader.h"

#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "dataservice/WealthItem.h"
#include "foundation/KuvSkinManager.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {
constexpr double kIconRadius = 40;
constexpr double kIconRim = 2;
}  // namespace

void RechargeUserHeader::fill(const std::weak_ptr<KUVIdentificationViewDelegate>& delegate) const {
  const auto user = UserManager::shareUserManager().userItem();
  // Without a user the views keep what they showed before.
  if (!user) return;
  if (name) name->setText(user->userName);
  if (id) id->setText(user->userID);
  if (icon) {
    icon->loadImageWithUrl(user->userIcon, KuvSkinManager::sharedManager().imageNamed("personal_login_header"), true,
                           true);
    // A radius of 40 makes a full circle of an 80 by 80 picture, and the clipping cuts the image
    // to it.
    icon->setCornerRadius(kIconRadius);
    icon->setClipsToBounds(true);
    icon->setBorderWidth(kIconRim);
    icon->setBorderColor(ui::Color::white());
    icon->setHidden(false);
  }
  if (!badges) return;
  // fill() can run again on the same views, so the earlier grid is removed first or the two would
  // lie on top of each other.
  if (const auto old = badges->viewWithTag(kBadgeGridTag)) old->removeFromSuperview();
  if (auto grid = KUVIdentificationView::initWithType(1, user)) {
    grid->setDelegate(delegate);
    grid->setTag(kBadgeGridTag);
    grid->setFrame({0, 0, grid->frame().width(), grid->frame().height()});
    badges->addSubview(grid);
    ui::Rect frame = badges->frame();
    frame.size.height = grid->frame().height();
    badges->setFrame(frame);
  }
}

std::optional<std::string> coinBalanceLine(const ResponsePtr& response) {
  if (!response || !response->returnDataArray || response->returnDataArray->empty()) return std::nullopt;
  // An answer of another type gives null here, not an exception. A kuvCoin of "120" becomes
  // "120枚".
  const auto* wealth = std::any_cast<WealthItem>(&response->returnDataArray->front());
  if (!wealth) return std::nullopt;
  return wealth->kuvCoin + "枚";
}
