#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "roomchat/roominfo/RoomUserBadges.h"

class AsyncImageView;
class UserItem;

// The strip of identity icons on a room user's row: nobility, the three star badges and, after
// them, the personal icon (the package's own picture for a known icon id, else the icon's URL
// downloaded with its magenta ground made transparent). Laid out the first time the strip lays
// out its views. Main thread only.
class QVRoomInfoUserIdentifyView : public platform::ui::View {
 public:
  // The container of the icons.
  static constexpr int kContainerTag = 10010;
  // Between two icons, and between the last icon and the personal icon.
  static constexpr double kIconGap = 5;
  // A downloaded personal icon is drawn at this size, this far down.
  static constexpr double kDownloadedIconSide = 14;
  static constexpr double kDownloadedIconTop = 4;

  // The frame is set by the row right after.
  static std::shared_ptr<QVRoomInfoUserIdentifyView> make(const UserItem& user);
  QVRoomInfoUserIdentifyView() = default;

  void layoutSubviews() override;

  const std::vector<QVRoomInfoUserIdentifyItem>& identifyMArray() const { return identifyMArray_; }
  double identifyLength() const { return identifyLength_; }
  // The personal icon: the package's picture, or the downloading view (at most one of them).
  const std::shared_ptr<platform::ui::ImageView>& dynamicNewImage() const { return dynamicNewImage_; }
  const std::shared_ptr<AsyncImageView>& dynamicImage() const { return dynamicImage_; }

 private:
  void prepareDynamicIcon(const std::string& url);

  std::vector<QVRoomInfoUserIdentifyItem> identifyMArray_;
  double identifyLength_ = 0;
  std::shared_ptr<platform::ui::ImageView> dynamicNewImage_;
  std::shared_ptr<AsyncImageView> dynamicImage_;
  bool laidOut_ = false;
};
