#pragma once

#include <array>
#include <memory>
#include <string>

#include "dataservice/NobilityItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "screens/BaseUIViewController.h"

class AsyncImageView;

// The nobility page of the VIP centre: the user (picture, nickname, id, rank badge, this month's
// recharge), the current and next rank, two bars of this month's recharge against the amounts
// that keep and that raise the rank, and the table of the six ranks with their mounts. The
// server decides every rank and amount. Recharging opens the recharge screens; every finished
// recharge asks the nobility data again. Its view lives in the VIP centre's page area.
// Layout "NobilityPrivilegeViewController". Main thread only.
class NobilityPrivilegeViewController : public BaseUIViewController {
 public:
  static constexpr char kLayoutName[] = "NobilityPrivilegeViewController";
  static constexpr double kTrackWidth = 188;
  static constexpr double kBarSeconds = 0.5;
  static constexpr double kRevealSeconds = 0.5;
  static constexpr platform::ui::Size kContentSize{320, 677};
  static constexpr platform::ui::Size kRevealedContentSize{320, 752};

  static std::shared_ptr<NobilityPrivilegeViewController> make(const std::string& roomID, const std::string& anchorID);
  NobilityPrivilegeViewController() : BaseUIViewController(kLayoutName) {}
  ~NobilityPrivilegeViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void chargeButtonEvent(platform::ui::Control& sender);
  void onReceiveConmmonRechargeFinished();

  // The badge picture of a rank number (1 king … 6 baron, 0 none); empty outside 0 … 6.
  static std::string badgeNameOf(int rank);
  static std::string rankNameOf(int rank);
  [[nodiscard]] double progressSumCharge() const { return progressSumCharge_; }

  std::shared_ptr<platform::ui::ScrollView> backgroundScrollView;
  std::shared_ptr<AsyncImageView> userHeaderImg;
  std::shared_ptr<platform::ui::View> defaultUserHeaderImg;
  std::shared_ptr<platform::ui::Label> userNameLabel;
  std::shared_ptr<platform::ui::Label> userIDLabel;
  std::shared_ptr<platform::ui::ImageView> currentBanneretImg;
  std::shared_ptr<platform::ui::Label> currentMonthChargeInUserInfoLabel;
  std::shared_ptr<platform::ui::View> banneretBgView;
  std::shared_ptr<platform::ui::ImageView> nextBanneretImg;
  std::shared_ptr<platform::ui::Label> updataLabel;
  std::shared_ptr<platform::ui::Label> keepLevelLabel;
  std::shared_ptr<platform::ui::View> currMonthChargeProgress;
  std::shared_ptr<platform::ui::View> gradesChargeProgress;
  std::shared_ptr<platform::ui::View> banneretTableBg;
  std::shared_ptr<platform::ui::View> descriptionViewBg;
  // The table's rows, one per rank.
  std::shared_ptr<AsyncImageView> KingImageView, dukeImageView, marquisImageView, earlImageView, viscountImageView,
      baronImageView;
  std::shared_ptr<platform::ui::Label> KingCarName, dukeCarName, marquisCarName, earlCarName, viscountCarName,
      baronCarName;
  std::shared_ptr<platform::ui::Label> kingLevelLabel, dukeLevelLabel, marquisLevelLabel, earlLevelLabel,
      viscountLevelLabel, baronLevelLabel;

 private:
  void loadLocalCacheUserInfo();
  void requestUserInfo();
  void requestBanneretInfo();
  void loadUserInfoData();
  void loadBanneretInfoData(const NobilityItem& item);
  void drawProgressBar(const NobilityItem& item, int rank);
  void loadBanneretTable(const NobilityItem& item);
  void revealRankBlock();

  std::string roomID_;
  std::string anchorID_;
  double progressSumCharge_ = 0;
  std::vector<int32_t> requestIds_;
  platform::ObserverToken rechargeFinished_;
};
