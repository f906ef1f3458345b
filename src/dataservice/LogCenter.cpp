/*
 * Records user actions in the log database and controls the tracker that works on the same
 * database. Logging calls become one stored item each, while starting the tracker is delayed on
 * the main run loop and can be cancelled until it fires. Background and foreground notifications
 * are observed for as long as the object lives.
 */
#include "dataservice/LogCenter.h"

#include "dataservice/DMLogManager.h"
#include "dataservice/LogDataBase.h"
#include "dataservice/UserActionLogItem.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

namespace {
// Names the delayed start; scheduling and cancelling must use the same key.
constexpr char kStartTrack[] = "startTrack";
}  // namespace

LogCenter& LogCenter::sharedLogCenter() {
  // Built on the first call, which is also when the notifications start being observed.
  static LogCenter instance(LogDataBase::sharedLogDataBase());
  return instance;
}

// The parameter is moved into logDB_, so the manager must take the member, which therefore has to
// be declared before dmManager_.
LogCenter::LogCenter(std::shared_ptr<LogDataBase> logDB)
    : logDB_(std::move(logDB)), dmManager_(std::make_unique<DMLogManager>(logDB_)) {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, platform::UIApplicationDidEnterBackgroundNotification, nullptr,
                     [this](const platform::Notification&) { appDidEnterBackground(); });
  center.addObserver(this, platform::UIApplicationWillEnterForegroundNotification, nullptr,
                     [this](const platform::Notification&) { appWillEnterForeGround(); });
}

// The observers and the delayed start capture a bare this, so both must be withdrawn before the
// object goes.
LogCenter::~LogCenter() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerforms(this);
}

void LogCenter::loggingIndexWithActionCode(int32_t code, const Value& v1, const Value& v2, const Value& v3,
                                           const Value& v4) {
  loggingRoomLiveWithActionCode(code, v1, v2, v3, v4, std::nullopt, std::nullopt);
}

void LogCenter::loggingRoomLiveWithActionCode(int32_t code, const Value& v1, const Value& v2, const Value& v3,
                                              const Value& v4, const Value& v5, const Value& v6) {
  auto item = UserActionLogItem::getNewUserActionLogItem();
  // The cast makes a negative code print as unsigned: -1 is stored as "4294967295".
  item.actionCode = std::to_string(static_cast<uint32_t>(code));
  item.actionValue1 = v1.value_or("");
  item.actionValue2 = v2.value_or("");
  item.actionValue3 = v3.value_or("");
  item.actionValue4 = v4.value_or("");
  item.actionValue5 = v5.value_or("");
  item.actionValue6 = v6.value_or("");
  logDB_->insertLogWithLogItem(item);
}

void LogCenter::startTrackLog() {
  // A stopTrack within these 10 seconds, say after 4, means the tracker is not started.
  platform::RunLoop::main().performAfterDelay(this, kStartTrack, platform::seconds(10.0), [this] { startTrack(); });
}

void LogCenter::startTrack() { dmManager_->startDMLogTracker(); }

void LogCenter::stopTrack() {
  // A start still waiting would restart the upload while in the background.
  platform::RunLoop::main().cancelPerforms(this, kStartTrack);
  dmManager_->stopDMLogTracker();
}
