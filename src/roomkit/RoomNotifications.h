#pragma once

// Notifications the room's panels post for the room screen and the rest of the application.
// Each name's text equals the constant's name unless given; all are posted on the main thread
// with no payload.

// A panel asks the room screen to open the login hub (a guest tried what needs a login).
inline constexpr char GoToLoginControllerNotificationName[] = "GoToLoginControllerNotificationName";
// A newbie task became receivable: the literal twin of NewbieTasks.h's TaskReveiceNotification,
// posted right after it.
inline constexpr char TaskReveiceLiteralNotification[] = "taskReveiceNotification";
