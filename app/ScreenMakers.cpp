#include "ScreenMakers.h"

#include "liveroom/RoomPanels.h"
#include "recharge/RechargeIAPViewController.h"

void installScreenMakers() {
  auto& room = RoomPanelMaker::shared();
  // The coin list where the entry rule says in-app purchase; the chooser stays the placeholder's.
  room.recharge = [chooser = room.recharge](
                      bool modeChooser, const std::string& roomId, const std::string& anchorIds,
                      const std::optional<std::string>& amount) -> std::shared_ptr<platform::ui::ViewController> {
    if (!modeChooser) return RechargeIAPViewController::make(roomId, anchorIds);
    return chooser ? chooser(modeChooser, roomId, anchorIds, amount) : nullptr;
  };
}
