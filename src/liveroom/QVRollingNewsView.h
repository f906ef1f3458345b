#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/GiftItem.h"
#include "liveroom/NewsItem.h"
#include "platform/ui/View.h"

class AsyncImageView;
namespace platform::ui {
class Label;
class LayoutBindings;
}  // namespace platform::ui

// What the rolling news tells the room screen (both optional).
class QVRollingNewsViewDelegate {
 public:
  virtual ~QVRollingNewsViewDelegate() = default;
  // 1: a new pass starts; -1: the next item says nothing new (its text repeats the last pass).
  virtual void rollingNewsViewNoNews(int32_t /*value*/) {}
  virtual void rollingNewsAnimationDidStop() {}
};

// The one-line marquee of world gifts at the top of the room screen: the gift icon, giver
// "name(id)", the present text, receiver "name(id)", count with unit and the gift's name, in
// one row (`rollingView`) that crosses the strip in 18 s, one queued item per pass. Loaded from
// the layout "QVRollingNewsView" (loadFromLayout).
//
// Queue: a world gift already queued (same giver, receiver, gift and time) is not added again;
// at 20 items the 10 oldest waiting ones go. An item whose text repeats the previous pass is
// reported (-1) and dropped, and the next one runs.
//
// Threads: main thread only, asserted where items are added and passes start or stop; the
// look-up's answer and the delegate calls come there too.
class QVRollingNewsView : public platform::ui::View {
 public:
  static constexpr char kLayoutName[] = "QVRollingNewsView";
  static constexpr char kRollAnimationName[] = "rollAnimation";
  static constexpr double kPassSeconds = 18.0;
  // A label starts this far right of the view before it; its width is its text's plus this.
  static constexpr double kLabelGap = 5;
  // Labels are measured within this width.
  static constexpr double kMeasureWidth = 2000;
  // A pass from the right starts here.
  static constexpr double kStripWidth = 320;
  static constexpr std::size_t kQueueLimit = 20;
  static constexpr std::size_t kDroppedAtLimit = 10;

  // The catalogue gift of a base goods id; the answer comes on the main thread.
  using GiftLookup =
      std::function<void(const std::string& baseGoodId, std::function<void(std::optional<GiftItem>)> completed)>;

  // The first object of the layout; null (and a logged error) when the layout cannot be read.
  static std::shared_ptr<QVRollingNewsView> loadFromLayout();
  QVRollingNewsView();
  std::string className() const override { return "QVRollingNewsView"; }
  static const platform::ui::LayoutBindings& layoutBindings();

  void addMessageItem(const NewsItem& item);
  void startAnimationText();
  // For good: a running pass finishes, no other starts.
  void stopAnimationText();
  bool isAnimating() const { return isAnimation_; }
  bool isStopped() const { return isStoped_; }
  // The end of a pass.
  void animationDidStop();

  void setDelegate(std::weak_ptr<QVRollingNewsViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // the gift catalogue's look-up (RoomStores) by default.
  void setGiftLookup(GiftLookup lookup) { giftLookup_ = std::move(lookup); }
  platform::ui::ImageRef bkImage() const { return bkImage_; }
  void setBkImage(platform::ui::ImageRef image);

  std::size_t queuedCount() const;
  const std::string& rollingTextString() const { return rollingTextString_; }
  const std::shared_ptr<platform::ui::View>& rollingView() const { return rollingView_; }
  const std::shared_ptr<AsyncImageView>& giftIconView() const { return giftIconView_; }
  const std::shared_ptr<platform::ui::Label>& srcUserNameLabel() const { return srcUserNameLabel_; }
  const std::shared_ptr<platform::ui::Label>& presentLabel() const { return presentLabel_; }
  const std::shared_ptr<platform::ui::Label>& dstUserNameLabel() const { return dstUserNameLabel_; }
  const std::shared_ptr<platform::ui::Label>& giftNumberLabel() const { return giftNumberLabel_; }
  const std::shared_ptr<platform::ui::Label>& giftNameLabel() const { return giftNameLabel_; }

  void draw(platform::ui::GraphicsContext& context, const platform::ui::Rect& dirty) override;

 private:
  using ItemPtr = std::shared_ptr<const NewsItem>;
  struct PassTexts {
    std::string giver;
    std::string receiver;
    int64_t count = 0;
  };

  void showItem(const ItemPtr& item, const PassTexts& texts, const std::optional<GiftItem>& gift);
  void layOutRow();
  void textRunnerWithMoveStatus(int32_t moveStatus);
  // Removes `item` when it is still the first one.
  void dropFirstItem(const ItemPtr& item);

  std::deque<ItemPtr> rollingItemArray_;
  bool isAnimation_ = false;
  bool isStoped_ = false;
  std::string rollingTextString_;
  std::string lastRollingTextString_;
  platform::ui::ImageRef bkImage_;
  std::weak_ptr<QVRollingNewsViewDelegate> delegate_;
  GiftLookup giftLookup_;

  std::shared_ptr<platform::ui::View> rollingView_;
  std::shared_ptr<AsyncImageView> giftIconView_;
  std::shared_ptr<platform::ui::Label> srcUserNameLabel_;
  std::shared_ptr<platform::ui::Label> presentLabel_;
  std::shared_ptr<platform::ui::Label> dstUserNameLabel_;
  std::shared_ptr<platform::ui::Label> giftNumberLabel_;
  std::shared_ptr<platform::ui::Label> giftNameLabel_;
};
