/*
 * Builds the icon strip for one user in two stages: make reads the record and prepares the icons,
 * and the first layout pass places them as subviews. The owner must set the frame between the two,
 * because the container takes the strip's size once. A row given another user replaces the whole
 * strip.
 */
#include "roomchat/roominfo/QVRoomInfoUserIdentifyView.h"

#include "dataservice/UserItem.h"
#include "roomchat/roominfo/PackagePictures.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {

// The downloaded personal icons stand on a magenta ground, made transparent before showing:
// red 250 to 255, green 0 to 20, blue 250 to 255; the result is kept as a PNG.
TransparencyInfo personalIconTransparency() { return TransparencyInfo{{250, 255, 0, 20, 250, 255}, "png", 0}; }

}  // namespace

std::shared_ptr<QVRoomInfoUserIdentifyView> QVRoomInfoUserIdentifyView::make(const UserItem& user) {
  auto view = std::make_shared<QVRoomInfoUserIdentifyView>();
  view->setBackgroundColor(ui::Color::clear());
  view->setUserInteractionEnabled(false);
  if (!user.dynamicIconUrl.empty()) view->prepareDynamicIcon(user.dynamicIconUrl);
  view->identifyMArray_ = RoomUserBadges::identityItems(user);
  view->identifyLength_ = RoomUserBadges::identityLength(view->identifyMArray_);
  view->setNeedsLayout();
  return view;
}

// Sets just one of the two personal icon members. A URL holding "2094" takes the package picture
// dynamicImage_2094 and starts no download.
void QVRoomInfoUserIdentifyView::prepareDynamicIcon(const std::string& url) {
  if (auto id = RoomUserBadges::knownPersonalIconId(url)) {
    // A known icon: the package's own picture, nothing downloaded.
    dynamicNewImage_ = std::make_shared<ui::ImageView>(packagePicture(RoomUserBadges::personalIconImageName(*id)));
    return;
  }
  dynamicImage_ = std::make_shared<AsyncImageView>();
  dynamicImage_->setBackgroundColor(ui::Color::clear());
  dynamicImage_->loadImageWithUrl(url, true, true, personalIconTransparency());
}

void QVRoomInfoUserIdentifyView::layoutSubviews() {
  // Without this guard a second layout pass would add another container with the same icons again.
  if (laidOut_) return;
  laidOut_ = true;
  auto container = std::make_shared<ui::View>(ui::Rect{0, 0, bounds().size.width, bounds().size.height});
  container->setTag(kContainerTag);
  container->setBackgroundColor(ui::Color::clear());
  const auto xs = RoomUserBadges::identityIconXs(identifyMArray_);
  for (size_t i = 0; i < identifyMArray_.size(); ++i) {
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{xs[i], 0, identifyMArray_[i].size.width, 20});
    icon->setImage(packagePicture(identifyMArray_[i].imagePath));
    container->addSubview(icon);
  }
  addSubview(container);
  // identifyLength_ leaves out the gaps, so one per icon is added here. A nobility icon and one
  // star give 5 * 2 + 59 = 69, which is 5 past the star's end at 64; without icons the result is
  // 0.
  const double personalX = kIconGap * static_cast<double>(identifyMArray_.size()) + identifyLength_;
  if (dynamicNewImage_) {
    const auto size = dynamicNewImage_->image() ? dynamicNewImage_->image()->size() : ui::Size{};
    dynamicNewImage_->setFrame(ui::Rect{personalX, 0, size.width, size.height});
    addSubview(dynamicNewImage_);
  } else if (dynamicImage_) {
    dynamicImage_->setFrame(ui::Rect{personalX, kDownloadedIconTop, kDownloadedIconSide, kDownloadedIconSide});
    addSubview(dynamicImage_);
  }
}
