/*
 * Reads one task from JSON, using "task_name" for both name and description; act_id, kuvkuv_id and
 * actBannerUrl stay absent until other code sets them.
 */
#include "dataservice/QVNewbieTaskItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

QVNewbieTaskItem::QVNewbieTaskItem(const nlohmann::ordered_json& dict)
    : taskID(JsonReading::text(dict, "task_id")),
      taskName(JsonReading::text(dict, "task_name")),
      taskStatus(JsonReading::text(dict, "state")),
      rewardNumber(JsonReading::text(dict, "reward_num")),
      taskDesc(JsonReading::text(dict, "task_name")) {}
