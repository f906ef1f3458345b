#pragma once

#include <memory>

#include "platform/TypedNotification.h"
#include "signalling/ChatLineInbox.h"

class PresentFlowerItem;
class PresentGoodsItem;
class SendMessageItem;

// Notifications of the chat-server session, all posted on the main thread without an object,
// and the keys of their user info.
inline constexpr const char* kUserListChangedNotification = "kUserListChangedNotification";
inline constexpr const char* kWaitMicUserListChangedNotification = "kWaitMicUserListChangedNotification";
inline constexpr const char* kUserListOnMicChangedNotification = "kUserListOnMicChangedNotification";

inline constexpr const char* kUserEnterOrLeaveIDNotification = "kUserEnterOrLeaveIDNotification";
inline constexpr const char* kUserEnterOrLeaveIDNotificationUserItemKey = "kUserEnterOrLeaveIDNotificationUserItemKey";
inline constexpr const char* kUserEnterOrLeaveIDNotificationTypeKey = "kUserEnterOrLeaveIDNotificationTypeKey";

inline constexpr const char* kUserStateChangedNotification = "kUserStateChangedNotification";

inline constexpr const char* kVideoTypeCountChangedNotification = "kVideoTypeCountChangedNotification";
inline constexpr const char* kVideoTypeCountChangedKey = "kVideoTypeCountChangedKey";

inline constexpr const char* kFmsListGotNotification = "kFmsListGotNotification";
inline constexpr const char* kFmsListGotNotificationListItemKey = "kFmsListGotNotificationListItemKey";
inline constexpr const char* kFmsChangedNotification = "kFmsChangedNotification";

inline constexpr const char* kNewMsgRecvNotification = "kNewMsgRecvNotification";
inline constexpr const char* kNewMsgRecvNotificationMsgItemKey = "kNewMsgRecvNotificationMsgItemKey";
// A received chat line (or a text reply addressed to the user): built on the session's thread and
// never changed after, so the main thread reads it as it is.
inline constexpr platform::TypedNotification<std::shared_ptr<const SendMessageItem>> kNewMsgRecv{
    kNewMsgRecvNotification, kNewMsgRecvNotificationMsgItemKey};

inline constexpr const char* kChatLinesSkippedNotification = "kChatLinesSkippedNotification";
inline constexpr const char* kChatLinesSkippedKey = "kChatLinesSkippedKey";
// Received chat lines were dropped unseen (a room sending faster than the boards show): posted
// before the lines that came after the gap.
inline constexpr platform::TypedNotification<SkippedChatLines> kChatLinesSkipped{kChatLinesSkippedNotification,
                                                                                 kChatLinesSkippedKey};

inline constexpr const char* kPresentGoodsIDNotification = "kPresentGoodsIDNotification";
inline constexpr const char* kPresentGoodsIDNotificationItemKey = "kPresentGoodsIDNotificationItemKey";
// A gift given in the room; like every event record below, made on the session's thread and
// read only after. The three daily-vote notices carry their package gift under the same key.
inline constexpr platform::TypedNotification<std::shared_ptr<const PresentGoodsItem>> kPresentGoodsID{
    kPresentGoodsIDNotification, kPresentGoodsIDNotificationItemKey};

inline constexpr const char* kPresentFlowersIDNotification = "kPresentFlowersIDNotification";
inline constexpr const char* kPresentFlowersIDNotificationItemKey = "kPresentFlowersIDNotificationItemKey";
inline constexpr platform::TypedNotification<std::shared_ptr<const PresentFlowerItem>> kPresentFlowersID{
    kPresentFlowersIDNotification, kPresentFlowersIDNotificationItemKey};

inline constexpr const char* kGetNewFlowerNumberNotification = "kGetNewFlowerNumberNotification";
inline constexpr const char* kInsufficientFundNotification = "kInsufficientFundNotification";

inline constexpr const char* kISendDailyVotesGiftSuccessNotification = "kISendDailyVotesGiftSuccessNotification";
inline constexpr const char* kISendDailyVotesGiftFailNotification = "kISendDailyVotesGiftFailNotification";
inline constexpr const char* kIReceiveDailyVotesGiftNotification = "kIReceiveDailyVotesGiftNotification";
inline constexpr platform::TypedNotification<std::shared_ptr<const PresentGoodsItem>> kISendDailyVotesGiftSuccess{
    kISendDailyVotesGiftSuccessNotification, kPresentGoodsIDNotificationItemKey};
inline constexpr platform::TypedNotification<std::shared_ptr<const PresentGoodsItem>> kIReceiveDailyVotesGift{
    kIReceiveDailyVotesGiftNotification, kPresentGoodsIDNotificationItemKey};

inline constexpr const char* kSystemMsgIDNotification = "kSystemMsgIDNotification";
inline constexpr const char* kSystemMsgIDNotificationMsgKey = "kSystemMsgIDNotificationMsgKey";
inline constexpr const char* kNewSystemMsgIDNotificationTypeKey = "kNewSystemMsgIDNotificationTypeKey";
inline constexpr const char* kNewSystemMsgIDNotificationDictKey = "kNewSystemMsgIDNotificationDictKey";
inline constexpr const char* kManagerSystemMsgIDNotificationTypeKey = "kManagerSystemMsgIDNotificationTypeKey";

// Keys of the dictionaries inside the dictionary form of kSystemMsgIDNotification.
inline constexpr const char* kSystemMsg_SrcUserItemKey = "kSystemMsg_SrcUserItemKey";
inline constexpr const char* kSystemMsg_MsgContentKey = "kSystemMsg_MsgContentKey";
inline constexpr const char* kSystemMsg_TemporaryAdmin_UserItemKey = "kSystemMsg_TemporaryAdmin_UserItemKey";
inline constexpr const char* kSystemMsg_TemporaryAdmin_ManagerUserItemKey =
    "kSystemMsg_TemporaryAdmin_ManagerUserItemKey";
inline constexpr const char* kSystemMsg_TemporaryAdmin_ManagerORCancel = "kSystemMsg_TemporaryAdmin_ManagerORCancel";
inline constexpr const char* kSystemMsg_TemporaryAdmin_IsAppointMyself = "kSystemMsg_TemporaryAdmin_IsAppointMyself";
inline constexpr const char* kSystemMsg_TemporaryAdmin_CurrentId = "kSystemMsg_TemporaryAdmin_CurrentId";
