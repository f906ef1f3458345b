/*
 * Answers the three lottery questions straight from public fields, so a changed field shows at the
 * next call.
 */
#include "support/roomkit/ScriptedLotteryManager.h"

namespace testsupport {

bool ScriptedLotteryManager::isLotteryMeOpen() const { return meOpen; }
bool ScriptedLotteryManager::isLotteryRoomOpen() const { return roomOpen; }
bool ScriptedLotteryManager::isShowBadgeState() const { return badge; }

}  // namespace testsupport
