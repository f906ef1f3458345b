/*
 * Holds the lottery's state for the whole app: entrance switches, badge day, red diamond level,
 * eggs, prompts and prize list. An init or draw request stores the caller's callback, sends the
 * request with weakly bound handlers, and the handler updates the fields before it calls back, so
 * callers can read the new state from inside their callback. Replies without usable data take the
 * failure path. An init type that is not 0 stays pending until an init succeeds. Entrances
 * elsewhere follow the switches and the badge through notifications.
 */
#include "activities/lottery/LuckyDrawManager.h"

#include <any>
#include <nlohmann/json.hpp>

#include "dataservice/HomeIndexRequests.h"
#include "dataservice/JsonReading.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/UserManager.h"
#include "foundation/DateAdditions.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/WeakCallback.h"

using Json = nlohmann::ordered_json;
using R = JsonReading;

namespace {
// Day precision is enough, because the stored day is only compared for equality.
constexpr char kBadgeDayPattern[] = "yyyyMMdd";
}  // namespace

// Created on first call and kept until the program ends, so screens that come and go see the same
// state.
std::shared_ptr<LuckyDrawManager> LuckyDrawManager::sharedLotteryManager() {
  static const std::shared_ptr<LuckyDrawManager> manager = make();
  return manager;
}

// The configuration observer needs a shared_ptr for its weak binding, so it is added after
// construction; a manager constructed directly does not follow configuration changes.
std::shared_ptr<LuckyDrawManager> LuckyDrawManager::make(WallClock clock, PrizeListSource prizes) {
  auto manager = std::make_shared<LuckyDrawManager>(std::move(clock), std::move(prizes));
  manager->configObservation_ = platform::NotificationCenter::defaultCenter().observe(
      SystemConfigurationInformationNotification, nullptr,
      platform::bindWeak(
          manager, [](LuckyDrawManager& m, const platform::Notification&) { m.getSystemConfigurationInfoNoti(); }));
  return manager;
}

LuckyDrawManager::LuckyDrawManager(WallClock clock, PrizeListSource prizes)
    : clock_(std::move(clock)), prizes_(std::move(prizes)) {}

std::vector<LuckyDrawGiftItem> LuckyDrawManager::packagePrizeList() {
  std::vector<LuckyDrawGiftItem> cells;
  const auto bytes = platform::Bundle::mainBundle().dataForResource(kPrizeListName, kPrizeListType);
  if (!bytes) return cells;
  // Parsing with exceptions off turns broken JSON into a discarded value, which then fails the
  // array test below instead of throwing.
  const Json list = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!list.is_array()) {
    platform::Log::warn("lottery: the package's prize list is not a list");
    return cells;
  }
  for (const auto& element : list) {
    // Elements that are not objects are skipped, so the result may be shorter than the file's
    // list.
    if (element.is_object()) cells.push_back(LuckyDrawGiftItem::getPrizeInfoItemWith(element));
  }
  return cells;
}

// ---- Switches and badge -------------------------------------------------------------------------

void LuckyDrawManager::getSystemConfigurationInfoNoti() {
  KUV_ASSERT_MAIN_THREAD();
  const auto config = NetConfiguration::sharedNetConfig().configItem();
  auto& center = platform::NotificationCenter::defaultCenter();
  if (config.lottery_me_open != lottery_me_open_) {
    lottery_me_open_ = config.lottery_me_open;
    center.post(MeLuckyDrawEntranceStateChangedNotification);
    center.post(LuckyDrawEntranceBadgeShowStateNotification);
  }
  if (config.lottery_room_open != lottery_room_open_) {
    lottery_room_open_ = config.lottery_room_open;
    center.post(RoomLuckyDrawEntranceStateChangedNotification);
    center.post(LuckyDrawEntranceBadgeShowStateNotification);
  }
}

std::string LuckyDrawManager::today() const { return stringFromDate(kBadgeDayPattern, clock_()); }

// The badge shows until the lottery is opened on the current day, and comes back when the day
// changes. The result is also kept in isShowBadge_, which is why a const method writes a member.
bool LuckyDrawManager::isShowBadgeState() const {
  const auto stored = platform::UserDefaults::standard().stringForKey(kBadgeDayKey);
  isShowBadge_ = stored.empty() || stored != today();
  return isShowBadge_;
}

// ---- Queries ------------------------------------------------------------------------------------

bool LuckyDrawManager::redDiamondLevel() const { return R::integerOfText(red_diamond_level_) > 0; }

// The table is keyed by the code's decimal text, so code 7 looks up "7". An unknown code gives an
// empty string, which the lottery screen takes as no prompt.
std::string LuckyDrawManager::receivedPromptInfoWithType(int32_t code) const {
  const auto it = options_.find(std::to_string(code));
  return it == options_.end() ? std::string() : it->second.message;
}

const std::vector<LuckyDrawGiftItem>& LuckyDrawManager::goodsList() {
  // Read from the source on first use and then kept; an empty result is not remembered as final,
  // so the next call tries again.
  if (goodsArray_.empty() && prizes_) goodsArray_ = prizes_();
  return goodsArray_;
}

bool LuckyDrawManager::isUserLogin() const { return UserManager::shareUserManager().isLogin(); }

// ---- Init ---------------------------------------------------------------------------------------

void LuckyDrawManager::requestLotteryInitMessageWithRedDiamondUserUrlParameter(int32_t type, InitCallback results) {
  KUV_ASSERT_MAIN_THREAD();
  // A 0 does not erase a pending type. If an init after a login fails, the next request with 0
  // still goes out as the login type.
  if (type != 0) initRequestType_ = type;
  // The lottery was opened today: every entrance drops its badge, whatever the reply.
  platform::UserDefaults::standard().setString(kBadgeDayKey, today());
  platform::NotificationCenter::defaultCenter().post(LuckyDrawEntranceBadgeShowStateNotification);
  // There is one slot, so a newer request replaces the callback of an earlier one, and whichever
  // reply arrives calls the one stored last.
  luckyDrawActivityInitBlock_ = std::move(results);
  const auto self = shared_from_this();
  HomeIndexRequests::sendLotteryInitRequestWithTarget(self, platform::bindWeak(self, &LuckyDrawManager::initSucceeded),
                                                      platform::bindWeak(self, &LuckyDrawManager::initFailed),
                                                      initRequestType_);
}

void LuckyDrawManager::initSucceeded(const ResponsePtr& response) {
  const Json* content = nullptr;
  if (response && response->returnDataArray && !response->returnDataArray->empty()) {
    // The pointer form of any_cast gives null for another type instead of throwing, so an
    // unexpected element ends in the failure path.
    if (const auto* dict = std::any_cast<std::shared_ptr<const Json>>(&response->returnDataArray->back())) {
      // Without "content" the data service hands over the reply's envelope itself.
      if (*dict && (*dict)->is_object() && !(*dict)->contains("state")) content = dict->get();
    }
  }
  if (!content) {
    initFailed(response);
    return;
  }
  red_diamond_level_ = R::text(*content, "red_diamond_level");
  lottery_rule_url_ = R::text(*content, "lottery_rule_url");
  egg_ = R::text(*content, "egg");
  // The flag is inverted: "get" being true means this is not a first visit.
  isFirstEnterLuckyDrawPage_ = !R::boolean(*content, "get");
  // Collected in a local map and then moved over the old one, so prompts from an earlier reply do
  // not linger; a reply without "options" leaves the table empty.
  std::map<std::string, PromptInfoItem> options;
  if (const auto* table = R::member(content, "options"); table && table->is_object()) {
    for (const auto& [key, value] : table->items()) {
      if (!value.is_object()) continue;
      options[key] = PromptInfoItem{R::text(value, "code"), R::text(value, "message")};
    }
  }
  options_ = std::move(options);
  // Cleared before the callback runs, so a new request made from inside it can set its own pending
  // type.
  initRequestType_ = 0;
  if (luckyDrawActivityInitBlock_) luckyDrawActivityInitBlock_(true);
}

// The pending type stays for the next attempt.
void LuckyDrawManager::initFailed(const ResponsePtr& /*response*/) {
  if (luckyDrawActivityInitBlock_) luckyDrawActivityInitBlock_(false);
}

// ---- Draw ---------------------------------------------------------------------------------------

void LuckyDrawManager::requestWinningInformation(DrawCallback results) {
  // Works like the init: one callback slot, replaced by a later draw, and handlers that do not
  // keep the manager alive.
  KUV_ASSERT_MAIN_THREAD();
  winningInfoBlock_ = std::move(results);
  const auto self = shared_from_this();
  HomeIndexRequests::sendWinningInfoRequestWithTarget(self, platform::bindWeak(self, &LuckyDrawManager::drawSucceeded),
                                                      platform::bindWeak(self, &LuckyDrawManager::drawFailed));
}

void LuckyDrawManager::drawSucceeded(const ResponsePtr& response) {
  const LuckyDrawGiftItem* item = nullptr;
  if (response && response->returnDataArray && !response->returnDataArray->empty()) {
    item = std::any_cast<LuckyDrawGiftItem>(&response->returnDataArray->front());
  }
  // A reply without content still parses into an empty item: no prize id, no draw.
  if (!item || item->lotterypPrizeID.empty()) {
    drawFailed(response);
    return;
  }
  const LuckyDrawGiftItem drawn = *item;
  // The egg count is updated before the callback, so a caller that refreshes its display there
  // shows the number left after this draw.
  egg_ = drawn.eggCount;
  if (winningInfoBlock_) winningInfoBlock_(true, drawn);
}

void LuckyDrawManager::drawFailed(const ResponsePtr& /*response*/) {
  // The caller gets false and no item; the egg count stays as it was until an init or a successful
  // draw brings a new one.
  if (winningInfoBlock_) winningInfoBlock_(false, std::nullopt);
}
