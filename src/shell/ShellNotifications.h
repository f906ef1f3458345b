#pragma once

#include "roomkit/LoginHub.h"
#include "roomkit/NewTaskManager.h"
#include "roomkit/NewbieTasks.h"

// The notifications of the app shell and home road (posted with no object unless said).
inline constexpr char UpdateCategoryListNotification[] = "UpdateCategoryListNotification";
inline constexpr char GotCategoryListFailNotification[] = "GotCategoryListFailNotification";
inline constexpr char MainNoNetTipsNotification[] = "MainNoNetTipsNotification";
inline constexpr char IndexNoNetTipsNotification[] = "IndexNoNetTipsNotification";
// Object: the category list (std::vector<CategoryItem>).
inline constexpr char kReceiveCategoryItemListDataNotification[] = "kReceiveCategoryItemListDataNotification";
inline constexpr char kReceiveBannerRefreshNotification[] = "kReceiveBannerRefreshNotification";
// Posted by subsystems still to come; the main screen marks its tabs on them.
inline constexpr char MessageGotNewMessageNotification[] = "MessageGotNewMessageNotification";
inline constexpr char CheckNewVersionSuccessNotification[] = "CheckNewVersionSuccessNotification";
// The home index's tab-switch banner to its web tabs; user info: kNoticeKey_Url (page address)
// and kNoticeKey_JS (a script), either may be absent.
inline constexpr char kLoadAppointUrlNotification[] = "kLoadAppointUrlNotification";
inline constexpr char kNoticeKey_Url[] = "kNoticeKey_Url";
inline constexpr char kNoticeKey_JS[] = "kNoticeKey_JS";
