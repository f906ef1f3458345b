#pragma once

#include "roomkit/GiftResources.h"
#include "roomkit/PresentGoodsKeys.h"

// Notifications of the live room. Each name's text equals the constant's name. All are posted
// on the main thread.

// Declared with the room state (QVRoomMicStatus); no payload unless said.
inline constexpr char OpenCasSessionName[] = "OpenCasSessionName";
inline constexpr char StopCasSessionName[] = "StopCasSessionName";
// Posted by the video area when it moved to the previous / next slot.
inline constexpr char ChangeLeftMicToCurrentMicNotificationName[] = "ChangeLeftMicToCurrentMicNotificationName";
inline constexpr char ChangeRightMicToCurrentMicNotificationName[] = "ChangeRightMicToCurrentMicNotificationName";
inline constexpr char QVLiveChangedLeftMicToCurrentNotificationName[] = "QVLiveChangedLeftMicToCurrentNotificationName";
inline constexpr char QVLiveChangedRightMicToCurrentNotificationName[] =
    "QVLiveChangedRightMicToCurrentNotificationName";
inline constexpr char QVLiveRecoverCurrentPlayNotificationName[] = "QVLiveRecoverCurrentPlayNotificationName";
// Object: the chat session's disconnect dictionary (platform::UserInfo).
inline constexpr char QVLiveCASDidDisconnectNotificationName[] = "QVLiveCASDidDisconnectNotificationName";
inline constexpr char QVLiveCASReopenNotificationName[] = "QVLiveCASReopenNotificationName";
inline constexpr char QVLiveCASLoginSuccessNotificationName[] = "QVLiveCASLoginSuccessNotificationName";
inline constexpr char QVLiveCASDidChangeCmsNotificationName[] = "QVLiveCASDidChangeCmsNotificationName";

// Re-posted by the live manager (QVLiveManager).
inline constexpr char QVLiveUserStatusChangedNotificationName[] = "QVLiveUserStatusChangedNotificationName";
inline constexpr char QVLiveGotMicUsersNotificationName[] = "QVLiveGotMicUsersNotificationName";
inline constexpr char QVLiveContactUserListChangedName[] = "QVLiveContactUserListChangedName";
// Object: the incoming user info (platform::UserInfo).
inline constexpr char QVLiveVideoTypeCountChangedNotificationName[] = "QVLiveVideoTypeCountChangedNotificationName";
// Object: the incoming user info (platform::UserInfo).
inline constexpr char QVLiveGotSystemMessageNotificationName[] = "QVLiveGotSystemMessageNotificationName";
inline constexpr char QVLiveInsufficientFundNotificationName[] = "QVLiveInsufficientFundNotificationName";
inline constexpr char QVLiveGotNewFlowerNotificationName[] = "QVLiveGotNewFlowerNotificationName";
// Object: the gift event dictionary (platform::UserInfo, keys below).
inline constexpr char QVLivePresentGoodsNotificationName[] = "QVLivePresentGoodsNotificationName";
// Object: the PresentFlowerItem (std::shared_ptr<const PresentFlowerItem>), empty when absent.
inline constexpr char QVLivePresentFlowersNotificationName[] = "QVLivePresentFlowersNotificationName";
// Object: the incoming user info (platform::UserInfo).
inline constexpr char QVLiveUserEnterNotificationName[] = "QVLiveUserEnterNotificationName";
// QVLiveSendDailyVotesGiftSuccessNotificationName and …FailNotificationName: roomkit/GiftResources.h
// (the package gifts observe them).
inline constexpr char QVLiveReceiveDailyVotesGiftNotificationName[] = "QVLiveReceiveDailyVotesGiftNotificationName";
inline constexpr char QVLivePlayerHasStartedNotificationName[] = "QVLivePlayerHasStartedNotificationName";
inline constexpr char QVLiveRoomUserListChangedNotificationName[] = "QVLiveRoomUserListChangedNotificationName";
inline constexpr char QVLiveRoomWaitMicUserListChangedNotificationName[] =
    "QVLiveRoomWaitMicUserListChangedNotificationName";
// User info: {LIVEMANAGER_PRESENT_ITEM_KEY: std::shared_ptr<const PresentGoodsItem>}.
inline constexpr char QVLiveGotPresentMessageNotificationName[] = "QVLiveGotPresentMessageNotificationName";
inline constexpr char LIVEMANAGER_PRESENT_ITEM_KEY[] = "LIVEMANAGER_PRESENT_ITEM_KEY";

// The keys of the gift event dictionary are the chat boards' (roomkit/PresentGoodsKeys.h).
