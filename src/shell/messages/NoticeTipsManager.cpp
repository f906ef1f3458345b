#include "shell/messages/NoticeTipsManager.h"

#include "dataservice/MessageItem.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/NoticeRequests.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "shell/ShellNotifications.h"
#include "shell/messages/NoticeRules.h"

namespace {

std::vector<MessageItem> categoriesOf(const ResponsePtr& response) {
  std::vector<MessageItem> categories;
  if (!response || !response->returnDataArray) return categories;
  for (const auto& model : *response->returnDataArray) {
    if (const auto* item = std::any_cast<MessageItem>(&model)) categories.push_back(*item);
  }
  return categories;
}

void setBadge(long number) { platform::ui::Application::shared().setApplicationIconBadgeNumber(number); }

}  // namespace

std::shared_ptr<NoticeTipsManager> NoticeTipsManager::sharedManager() {
  static const std::shared_ptr<NoticeTipsManager> manager = make();
  return manager;
}

std::shared_ptr<NoticeTipsManager> NoticeTipsManager::make() {
  auto manager = std::shared_ptr<NoticeTipsManager>(new NoticeTipsManager());
  manager->observe();
  return manager;
}

// The requests hold the manager weakly: an answer after it went does nothing.
NoticeTipsManager::~NoticeTipsManager() = default;

void NoticeTipsManager::observe() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<NoticeTipsManager> weak = weak_from_this();
  const auto on = [&](const char* name, void (NoticeTipsManager::*handler)()) {
    observers_.push_back(center.observe(
        name, nullptr, platform::bindWeak(weak, [handler](NoticeTipsManager& self, const platform::Notification&) {
          (self.*handler)();
        })));
  };
  on(platform::UIApplicationDidEnterBackgroundNotification, &NoticeTipsManager::stopTrack);
  on(platform::UIApplicationWillTerminateNotification, &NoticeTipsManager::stopTrack);
  observers_.push_back(center.observe(
      platform::UIApplicationWillEnterForegroundNotification, nullptr,
      platform::bindWeak(weak, [](NoticeTipsManager& self, const platform::Notification&) { self.startTrack(); })));
  on(UserLoginSuccessNotification, &NoticeTipsManager::userLogStateChanaged);
  on(NSUserLogOutNoticication, &NoticeTipsManager::userLogStateChanaged);
  on(NetEnvironmentChangedNotification, &NoticeTipsManager::netEnvironmentChanged);
  observers_.push_back(
      center.observe(kMessageTimerNewMessage, nullptr,
                     platform::bindWeak(weak, [](NoticeTipsManager& self, const std::vector<MessageItem>& categories) {
                       self.receiveNewMessageTipsNotice(categories);
                     })));
}

bool NoticeTipsManager::startTrack() {
  KUV_ASSERT_MAIN_THREAD();
  isStart_ = true;
  return true;
}

void NoticeTipsManager::stopTrack() {
  KUV_ASSERT_MAIN_THREAD();
  if (!isStart_) return;
  isStart_ = false;
  setBadge(totalNoticeNum_);
}

void NoticeTipsManager::netEnvironmentChanged() {
  if (NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    startTrack();
  } else {
    stopTrack();
  }
}

void NoticeTipsManager::userLogStateChanaged() { requestMesaageTip(); }

void NoticeTipsManager::requestMesaageTip() {
  KUV_ASSERT_MAIN_THREAD();
  const std::weak_ptr<NoticeTipsManager> weak = weak_from_this();
  NoticeRequests::requestNoticeListWithLatestId(
      messageManager_.latestSysNoticeId(), weak,
      platform::bindWeak(weak, &NoticeTipsManager::sendGotMessageTipNumSuccess),
      platform::bindWeak(weak, &NoticeTipsManager::sendGotMessageTipNumFail));
}

void NoticeTipsManager::sendGotMessageTipNumSuccess(const ResponsePtr& response) {
  countCategories(categoriesOf(response));
}

void NoticeTipsManager::sendGotMessageTipNumFail(const ResponsePtr& /*response*/) {
  setBadge(0);
  totalNoticeNum_ = 0;
}

void NoticeTipsManager::receiveNewMessageTipsNotice(const std::vector<MessageItem>& categories) {
  countCategories(categories);
}

void NoticeTipsManager::countCategories(const std::vector<MessageItem>& categories) {
  KUV_ASSERT_MAIN_THREAD();
  totalNoticeNum_ = 0;
  setBadge(0);
  if (categories.empty()) return;
  const int32_t sum = NoticeRules::unreadTotal(categories);
  if (sum > 0) platform::NotificationCenter::defaultCenter().post(MessageGotNewMessageNotification);
  totalNoticeNum_ = sum;
}
