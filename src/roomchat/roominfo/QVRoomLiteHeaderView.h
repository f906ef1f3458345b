#pragma once

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

class AsyncImageView;

// The header's two buttons, told to the information tab. Held weakly.
class QVRoomLiteHeaderViewDelegate {
 public:
  virtual ~QVRoomLiteHeaderViewDelegate() = default;
  // The collect (follow) button was tapped.
  virtual void saveRoomName() = 0;
  // The report button was tapped.
  virtual void reportRoomName() = 0;
};

// The head of the room's user list (layout "QVRoomLiteHeaderView", 320 x 56): the room's
// picture (40 x 40, rounded, over the default room picture), name and "ID:" with the id, the
// collect button with its spinner in the same place, and the report button. Main thread only.
class QVRoomLiteHeaderView : public platform::ui::View {
 public:
  static constexpr char kLayoutName[] = "QVRoomLiteHeaderView";
  static constexpr double kHeight = 56;

  // Null when the layout does not load.
  static std::shared_ptr<QVRoomLiteHeaderView> make();
  QVRoomLiteHeaderView() = default;
  static const platform::ui::LayoutBindings& layoutBindings();

  void setDelegate(std::weak_ptr<QVRoomLiteHeaderViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void onClickToCollection();
  void onClickToReport();

  const std::shared_ptr<AsyncImageView>& asyncImageView() const { return asyncImageView_; }
  const std::shared_ptr<platform::ui::Label>& roomNameLabel() const { return roomNameLabel_; }
  const std::shared_ptr<platform::ui::Label>& roomIdLabel() const { return roomIdLabel_; }
  const std::shared_ptr<platform::ui::Button>& btnClickToCollection() const { return btnClickToCollection_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& collectoinActivity() const { return collectoinActivity_; }
  const std::shared_ptr<platform::ui::Button>& btnClickToReport() const { return btnClickToReport_; }

 private:
  std::weak_ptr<QVRoomLiteHeaderViewDelegate> delegate_;
  std::shared_ptr<AsyncImageView> asyncImageView_;
  std::shared_ptr<platform::ui::Label> roomNameLabel_;
  std::shared_ptr<platform::ui::Label> roomIdLabel_;
  std::shared_ptr<platform::ui::Button> btnClickToCollection_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> collectoinActivity_;
  std::shared_ptr<platform::ui::Button> btnClickToReport_;
};
