#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activities/WallClock.h"
#include "dataservice/LuckyDrawGiftItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "roomkit/LotteryManager.h"

// One prompt text of the lottery init answer ("options"), by its code.
struct PromptInfoItem {
  std::string code;
  std::string message;
};

// The single keeper of the lottery's client state: it follows the two entrance switches of the
// init configuration (posting only what changed), decides the daily badge (due until the lottery
// init was requested today, the day kept as "yyyyMMdd" under "isShowBadge"), asks the server for
// the user's lottery state and for one draw, and supplies the prize-board cells from the package
// resource "LocalPrizeInfo".
//
// A reply always goes to the callback of the latest request of its kind. Main thread only: the
// requests, their callbacks (the data service answers there) and the configuration notification.
class LuckyDrawManager : public LotteryManager, public std::enable_shared_from_this<LuckyDrawManager> {
 public:
  static constexpr char kBadgeDayKey[] = "isShowBadge";
  // The package's prize cells (a JSON array of the cells' dictionaries, in cursor order).
  static constexpr char kPrizeListName[] = "LocalPrizeInfo";
  static constexpr char kPrizeListType[] = "json";
  // The prompt the lottery screen shows on a first visit.
  static constexpr int32_t kEntryPromptCode = 100;
  // What the next init tells the server: the user came back from a login, a registration or a
  // recharge (0: nothing).
  static constexpr int32_t kInitAfterLogin = 101;
  static constexpr int32_t kInitAfterRegistration = 102;
  static constexpr int32_t kInitAfterRecharge = 103;

  using InitCallback = std::function<void(bool success)>;
  using DrawCallback = std::function<void(bool success, const std::optional<LuckyDrawGiftItem>& item)>;
  // Where the prize cells come from (tests give their own list).
  using PrizeListSource = std::function<std::vector<LuckyDrawGiftItem>()>;

  // The manager of the run, made on first use (following the configuration from then on).
  static std::shared_ptr<LuckyDrawManager> sharedLotteryManager();
  // A manager of its own, following the configuration notification (tests).
  static std::shared_ptr<LuckyDrawManager> make(WallClock clock = systemWallClock(),
                                                PrizeListSource prizes = packagePrizeList);
  LuckyDrawManager(WallClock clock, PrizeListSource prizes);

  // The package resource's cells; empty when it is missing or does not read.
  static std::vector<LuckyDrawGiftItem> packagePrizeList();

  // ---- Queries --------------------------------------------------------------------------------
  [[nodiscard]] bool isLotteryMeOpen() const override { return lottery_me_open_; }
  [[nodiscard]] bool isLotteryRoomOpen() const override { return lottery_room_open_; }
  [[nodiscard]] bool isShowBadgeState() const override;
  [[nodiscard]] const std::string& numOfEggs() const { return egg_; }
  // The user is a red-diamond user: the init's level read as a number is above 0.
  [[nodiscard]] bool redDiamondLevel() const;
  [[nodiscard]] bool isFirstEnterLuckyDrawPage() const { return isFirstEnterLuckyDrawPage_; }
  [[nodiscard]] const std::string& getLuckyDrawRulesUrl() const { return lottery_rule_url_; }
  // The message of the init's prompt `code`; "" when it sent none.
  [[nodiscard]] std::string receivedPromptInfoWithType(int32_t code) const;
  // The prize cells, read from the source on first need (again while it gives none).
  const std::vector<LuckyDrawGiftItem>& goodsList();
  [[nodiscard]] bool isUserLogin() const;
  [[nodiscard]] int32_t initRequestType() const { return initRequestType_; }

  // ---- Requests -------------------------------------------------------------------------------
  // "lottery/lotteryinit.do" with the type (0 keeps a type still pending from a failed init).
  // Stores today as the badge day and posts the badge notification before the reply.
  void requestLotteryInitMessageWithRedDiamondUserUrlParameter(int32_t type, InitCallback results);
  // "lottery/getlotteryhit.do": the drawn prize id and the eggs left.
  void requestWinningInformation(DrawCallback results);

  // Follows the configuration's two switches (on every SystemConfigurationInformationNotification).
  void getSystemConfigurationInfoNoti();

 private:
  void initSucceeded(const ResponsePtr& response);
  void initFailed(const ResponsePtr& response);
  void drawSucceeded(const ResponsePtr& response);
  void drawFailed(const ResponsePtr& response);
  [[nodiscard]] std::string today() const;

  WallClock clock_;
  PrizeListSource prizes_;
  bool lottery_me_open_ = false;
  bool lottery_room_open_ = false;
  mutable bool isShowBadge_ = false;
  bool isFirstEnterLuckyDrawPage_ = false;
  int32_t initRequestType_ = 0;
  std::vector<LuckyDrawGiftItem> goodsArray_;
  std::string egg_;
  std::string red_diamond_level_;
  std::string lottery_rule_url_;
  std::map<std::string, PromptInfoItem> options_;
  InitCallback luckyDrawActivityInitBlock_;
  DrawCallback winningInfoBlock_;
  platform::ObserverToken configObservation_;
};
