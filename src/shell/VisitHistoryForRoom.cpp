#include "shell/VisitHistoryForRoom.h"

#include "shell/HistoryManager.h"

namespace {

class VisitHistoryForRoom : public RoomVisitHistory {
 public:
  // Each visit on a store object of its own, as the browsing history expects.
  void insertVisterRoomItem(const QVRoomItem& room) override { HistoryManager::make()->insertVisterRoomItem(room); }
};

}  // namespace

std::shared_ptr<RoomVisitHistory> makeVisitHistoryForRoom() { return std::make_shared<VisitHistoryForRoom>(); }
