#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/GiftItem.h"
#include "dataservice/NimbleGiftData.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "roomkit/NimbleGiftPanel.h"
#include "roomkit/RoomContext.h"
#include "screens/AsyncImageView.h"

// The room's one-tap gift button (layout "QVNimbleGiftViewController"): the gift the user last
// sent from the gift panel, with its count, sent again with one tap through the gift panel; a
// default button that opens the gift panel while none is remembered. The remembered gift lives
// in the quick-gift store and survives restarts; a new announcement of the gift panel replaces
// it in one transaction. Main thread only; made with make().
class NimbleGiftButton : public QVNimbleGiftViewController, public AsyncImageViewDelegate {
 public:
  static constexpr char kLayoutName[] = "QVNimbleGiftViewController";
  // The remembered gift's place while its picture is on its way or could not be had.
  static constexpr char kIconWhileLoading[] = "live_chatgiftbtn_normal";
  enum State : int32_t { kNothingRemembered = 0, kRemembered = 1 };

  static std::shared_ptr<NimbleGiftButton> make(RoomContextPtr context,
                                                std::shared_ptr<NimbleGiftData> store = nullptr);
  NimbleGiftButton(RoomContextPtr context, std::shared_ptr<NimbleGiftData> store);

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void setDelegate(std::weak_ptr<QVNimbleGiftViewControllerDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  void setDelegate_QVGift(std::weak_ptr<QVGiftViewController> giftPanel) override { giftPanel_ = std::move(giftPanel); }

  // ---- Actions -----------------------------------------------------------------------------------
  void defaultNimbleGiftClick(platform::ui::Control& sender);
  void clickOnNimbleGiftBG(platform::ui::Control& sender);
  void asyncImageViewDidTap(AsyncImageView& view) override;

  void setNimbleGiftState(int32_t state);
  // Shows the remembered gift of the store, or the default button.
  void setDefaultStateWithItem(const std::optional<NimbleGiftItem>& item);
  // The count of a remembered gift (0 for none).
  [[nodiscard]] static int64_t getSendNumberFromNimbleGiftItem(const std::optional<NimbleGiftItem>& item);
  [[nodiscard]] static GiftItem getGiftItemFromNimbleGiftItem(const NimbleGiftItem& item);

  [[nodiscard]] int32_t giftState() const { return giftState_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> giftNum() const { return giftNum_; }
  [[nodiscard]] std::shared_ptr<AsyncImageView> giftIcon() const { return giftIcon_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> defaultGift() const { return defaultGift_; }
  // The icon address last shown.
  [[nodiscard]] const std::string& shownIcon() const { return shownIcon_; }

 private:
  std::shared_ptr<NimbleGiftButton> self() { return std::static_pointer_cast<NimbleGiftButton>(shared_from_this()); }
  void onGiftSent(const platform::Notification& n);
  void showIcon(const std::optional<std::string>& icon);

  RoomContextPtr context_;
  std::shared_ptr<NimbleGiftData> store_;
  std::weak_ptr<QVNimbleGiftViewControllerDelegate> delegate_;
  std::weak_ptr<QVGiftViewController> giftPanel_;
  int32_t giftState_ = kNothingRemembered;
  std::string shownIcon_;
  std::shared_ptr<AsyncImageView> giftIcon_;
  std::shared_ptr<platform::ui::Label> giftNum_;
  std::shared_ptr<platform::ui::View> giftNum_BG_;
  std::shared_ptr<platform::ui::Button> defaultGift_;
  platform::ObserverToken sentObserver_;
};
