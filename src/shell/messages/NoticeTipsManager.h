#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dataservice/MessageItem.h"
#include "dataservice/RequestItem.h"
#include "platform/ObserverToken.h"
#include "platform/TypedNotification.h"
#include "shell/messages/MessageManager.h"

// The counts' notifications. MessageGotNewMessageNotification (ShellNotifications.h) says there
// are unread notices; the polling notification carries the categories of a count answer.
inline constexpr char MessageTimerNewMessageNotification[] = "MessageTimerNewMessageNotification";
inline constexpr platform::TypedNotification<std::vector<MessageItem>> kMessageTimerNewMessage{
    MessageTimerNewMessageNotification, "messages"};

// The one counter of unread notices for the run: it asks the service for the categories' counts
// when the user logs in or out, announces unread notices with MessageGotNewMessageNotification,
// and puts the total on the application icon badge when the app leaves the foreground (or the
// network goes away while tracking). The notices screen and the notice details write the total.
//
// Main thread only; its request answers arrive there.
class NoticeTipsManager : public std::enable_shared_from_this<NoticeTipsManager> {
 public:
  // The run's manager, made (and observing) on first use.
  static std::shared_ptr<NoticeTipsManager> sharedManager();
  // A manager of its own (tests); it observes like the shared one.
  static std::shared_ptr<NoticeTipsManager> make();
  ~NoticeTipsManager();

  int32_t totalNoticeNum() const { return totalNoticeNum_; }
  void setTotalNoticeNum(int32_t total) { totalNoticeNum_ = total; }
  bool isStart() const { return isStart_; }

  // Tracking on; always answers true.
  bool startTrack();
  // Only when started: tracking off and the icon badge set to the total.
  void stopTrack();
  void netEnvironmentChanged();
  void userLogStateChanaged();
  // Asks the service for the categories' counts since the newest system notice seen.
  void requestMesaageTip();
  void sendGotMessageTipNumSuccess(const ResponsePtr& response);
  void sendGotMessageTipNumFail(const ResponsePtr& response);
  // A poll's answer: counted like a successful request.
  void receiveNewMessageTipsNotice(const std::vector<MessageItem>& categories);

 private:
  NoticeTipsManager() = default;
  void observe();
  // Badge and total to 0, then the sum; a sum above 0 is announced.
  void countCategories(const std::vector<MessageItem>& categories);

  int32_t totalNoticeNum_ = 0;
  bool isStart_ = false;
  MessageManager messageManager_;
  std::vector<platform::ObserverToken> observers_;
};
