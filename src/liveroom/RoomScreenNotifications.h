#pragma once

#include "roomkit/LoginHub.h"
// The panels' GoToLoginControllerNotificationName (a guest must log in) is the room kit's.
#include "roomkit/RoomNotifications.h"

// Notifications the room screen hears from its panels and the login hub, and one it declares.
// Each name's text equals the constant's name unless given. All are posted on the main thread.

// Posted by the chat panel on every send; object: "1" (public) or "2" (private) as std::string.
inline constexpr char ChatModeNeedChangedNotification[] = "chatModeNeedChanged";
// Posted by the room screen when the room is left; no payload.
inline constexpr char QVLivePlayerHasClosedNotificationName[] = "QVLivePlayerHasClosedNotificationName";
