#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ObserverToken.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "roomkit/PromptBar.h"

// The prompt bar's content (the room kit's PromptBarView), from the layout "PromptBarPlayView":
// the sender's name, the gift's icon and the count's picture ("live_gift_count_<n>.png" of the
// application package; none for a count without one) over a fixed decoration.
//
// The icon comes through the shared picture loader (the disk cache first), only for http and
// https addresses, and waits at most kIconWaitSeconds: a bar whose icon cannot be had shows none
// and still completes. Until it is filled the bar is kept alive by its own delayed call on the
// main loop (never by itself), so a bar its caller dropped still completes, and the loop's end
// frees a bar still waiting. Main thread only.
class GiftPromptBarView : public PromptBarView {
 public:
  static constexpr char kLayoutName[] = "PromptBarPlayView";
  static constexpr double kIconWaitSeconds = 5;

  // Null when the layout cannot be loaded.
  static std::shared_ptr<GiftPromptBarView> loadFromLayout();
  GiftPromptBarView();
  std::string className() const override { return "PromptBarView"; }
  static const platform::ui::LayoutBindings& layoutBindings();

  void playPromptAnimationWithSrcUserName(const std::string& name, int32_t count, const std::string& giftIcon,
                                          std::function<void(bool)> completion) override;
  // Fills the bar at once.
  void playPromptAnimationWithSrcUserName(const std::string& name, int32_t count, platform::ui::ImageRef giftIcon);

  const std::shared_ptr<platform::ui::Label>& srcUserNameLabel() const { return srcUserNameLabel_; }
  const std::shared_ptr<platform::ui::ImageView>& giftCountImageView() const { return giftCountImageView_; }
  const std::shared_ptr<platform::ui::ImageView>& giftIconImageView() const { return giftIconImageView_; }

 private:
  struct Pending;
  void filled(platform::ui::ImageRef icon);

  std::shared_ptr<platform::ui::Label> srcUserNameLabel_;
  std::shared_ptr<platform::ui::ImageView> giftCountImageView_;
  std::shared_ptr<platform::ui::ImageView> giftIconImageView_;
  std::shared_ptr<platform::ui::ImageView> presentImageView_;
  platform::ui::ImageRef giftIconImage_;
  std::shared_ptr<Pending> pending_;
};
