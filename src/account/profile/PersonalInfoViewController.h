/*
 * Declares a screen that is also the host of the exchange dialog and the listener of the badge
 * grid, so both call back into it. The balance answer links the parts: it fills returnData_, the
 * exchange button and the refusal check read it, and a successful exchange rewrites it. Outlets
 * may be null around loading and unloading, so the code tests them before use.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/profile/ExchangeWealthViewController.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/WealthItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/BaseUIViewController.h"
#include "screens/badges/KUVIdentificationView.h"

// The personal information page: the nickname with the way to change it, the id, the badges,
// the coin and bean balances and the bean-to-coin exchange. Balances and profile are asked again
// every time it shows (the profile first from the stored reply). Layout
// "PersonalInfoViewController". Main thread only.
class PersonalInfoViewController : public BaseUIViewController,
                                   public ExchangeWealthViewDelegate,
                                   public KUVIdentificationViewDelegate {
 public:
  static constexpr char kLayoutName[] = "PersonalInfoViewController";
  // No member holds the badge grid or the tip; they are found again by these tags, which must
  // differ because the tip is searched for from the root view.
  static constexpr int kBadgeGridTag = 1000;
  static constexpr int kBadgeTipTag = 1001;
  // Used both to place the grid and to work out where a badge's tip points, so the two stay in
  // step.
  static constexpr platform::ui::Point kBadgeGridOrigin{75, 15};
  static constexpr double kFadeSeconds = 0.3;
  static constexpr char kExchangeCurrency[] = "KuvKuv币";

  // Screens should be made here: it registers the layout's button kind and the nickname observer,
  // and gives the shared ownership that shared_from_this() needs.
  static std::shared_ptr<PersonalInfoViewController> make();
  PersonalInfoViewController() : BaseUIViewController(kLayoutName) {}
  ~PersonalInfoViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;
  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

  // Actions.
  void modifyUserNameButtonEvent(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);
  void exchangeQVCoinButtonEvent(platform::ui::Control& sender);

  // Delegates.
  void identificationView(KUVIdentificationView& grid, KUVIdentificationItemView& badge) override;
  void exchangeWealthViewController(ExchangeWealthViewController& dialog, int32_t inputCount) override;
  void dismissExchangeWealthViewController(ExchangeWealthViewController& dialog) override;

  // The last balance answer, none before one came.
  [[nodiscard]] const std::optional<WealthItem>& returnData() const { return returnData_; }
  [[nodiscard]] std::shared_ptr<ExchangeWealthViewController> exchangeWealthViewController() const {
    return exchangeWealthViewController_;
  }
  [[nodiscard]] const std::string& exchangeNumber() const { return exchangeNumber_; }

  std::shared_ptr<platform::ui::View> bgView;
  std::shared_ptr<platform::ui::Label> userNameLab;
  std::shared_ptr<platform::ui::Label> userIdLab;
  std::shared_ptr<platform::ui::View> identficationBKView;
  std::shared_ptr<platform::ui::Label> qvCoinLabel;
  std::shared_ptr<platform::ui::Label> qvBeanLabel;
  std::shared_ptr<platform::ui::Button> exchangeBtn;

 private:
  void requestWealth();
  void requestUserInfo(bool fromCache);
  void userInfoAnswered(bool failed);
  void rebuildBadges();
  void removeBadgeTip();
  void nicknameChanged();
  void removeExchangeWealthView();
  void exchangeKUVCoinRequestSuccess(const ResponsePtr& response);
  void exchangeKUVCoinRequestFail(const ResponsePtr& response);
  // Where hints and the profile's waiting sign appear; the root view stands in when bgView is
  // null.
  std::shared_ptr<platform::ui::View> contentView() { return bgView ? bgView : view(); }

  // While empty, the exchange button counts zero beans.
  std::optional<WealthItem> returnData_;
  // Set until the fade-out has finished, not just until the dialog is dismissed.
  std::shared_ptr<ExchangeWealthViewController> exchangeWealthViewController_;
  // Beans of the exchange last sent to the server, as decimal text; refused amounts don't change
  // it.
  std::string exchangeNumber_;
  std::vector<int32_t> requestIds_;
  platform::ObserverToken nicknameObserver_;
};
