/*
 * Gives the rows around the screen their portraits in two stages: the ids without a known file go
 * out in one request, then each picture in the answer is taken from disk or queued for download.
 * Both routes record the path by user id first, then copy it to the row's record and to its cell
 * if the table has one. The host is held weakly and locked again by each method that needs it, so
 * work that outlives the host ends quietly.
 */
#include "roomchat/roominfo/RoomUserPortraits.h"

#include <any>

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFileManager.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserItem.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "roomchat/roominfo/RoomAudienceList.h"
#include "roomchat/roominfo/RoomUserListTableCell.h"

namespace ui = platform::ui;

std::shared_ptr<RoomUserPortraits> RoomUserPortraits::make(std::weak_ptr<RoomUserPortraitsHost> host) {
  auto portraits = std::make_shared<RoomUserPortraits>(std::move(host));
  // The observer needs a weak pointer to the finished object, which a constructor cannot supply.
  // An instance built without make() therefore hears of no finished download.
  portraits->downloads_ = platform::NotificationCenter::defaultCenter().observe(
      kImageDownloadNotification, nullptr,
      platform::bindWeak(std::weak_ptr(portraits), &RoomUserPortraits::receiveImageDownloadSuccessNotification));
  return portraits;
}

RoomUserPortraits::RoomUserPortraits(std::weak_ptr<RoomUserPortraitsHost> host) : host_(std::move(host)) {}

RoomUserPortraits::~RoomUserPortraits() {
  // Downloads are queued under this raw address, so they must be cancelled before it goes stale.
  ImageDownLoadManager::shareImageDownLoadManager().cancelDownloadWithOwner(this);
}

const std::string* RoomUserPortraits::knownPath(const std::string& userId) const {
  auto it = userIconImgPathDict_.find(userId);
  // The pointer leads into the map: later insertions leave it valid, but reset() invalidates it.
  return it == userIconImgPathDict_.end() ? nullptr : &it->second;
}

void RoomUserPortraits::reset() {
  userIconImgPathDict_.clear();
  visibleCellsArray_.clear();
  visibleCellsDataArray_.clear();
}

void RoomUserPortraits::getVisibleListTableViewMoreCellDic() {
  auto host = host_.lock();
  if (!host) return;
  auto table = host->portraitTable();
  const auto& rows = host->portraitRows();
  if (!table || rows.empty()) return;
  const auto cells = table->visibleCells();
  if (cells.empty()) return;
  visibleCellsArray_.assign(cells.begin(), cells.end());

  std::string ids;
  // Builds a comma-separated list without a leading comma, such as "12,15".
  const auto ask = [&ids](const std::string& id) {
    if (!ids.empty()) ids += ",";
    ids += id;
  };
  const auto first = table->indexPathForCell(*cells.front());
  // Without an index path the first row counts as 0, which fails the margin test below and selects
  // the cell-by-cell branch.
  const int f = first ? first->row : 0;
  const int n = static_cast<int>(cells.size());
  const int count = static_cast<int>(rows.size());
  // The margin must fit on both sides or it is dropped entirely. With f = 5, n = 8 and count = 20,
  // 5 >= 3 and 16 <= 20 hold, so rows 2 to 15 are covered; with f = 2 only the cells on screen
  // are.
  if (f >= kWindowMargin && f + n + kWindowMargin <= count) {
    // The window: the users only; the cells on screen show a found portrait at their next setup.
    for (int row = f - kWindowMargin; row < f + n + kWindowMargin; ++row) {
      const auto& user = rows[static_cast<size_t>(row)];
      if (const auto* path = knownPath(user->userID)) {
        user->userListIConImgPath = *path;
      } else if (RoomAudienceList::isGuestId(user->userID)) {
        user->userListIConImgPath.clear();
      } else {
        ask(user->userID);
      }
    }
  } else {
    for (const auto& cell : cells) {
      const auto index = table->indexPathForCell(*cell);
      // The table's cells may not match the current rows, so an index outside them is skipped.
      if (!index || index->row < 0 || index->row >= count) continue;
      const auto& user = rows[static_cast<size_t>(index->row)];
      // A cell of another class gives null here; its user's record is still updated.
      auto* row = dynamic_cast<RoomUserListTableCell*>(cell.get());
      if (const auto* path = knownPath(user->userID)) {
        if (row) row->loadUserIconWithImagePath(*path);
        user->userListIConImgPath = *path;
      } else if (RoomAudienceList::isGuestId(user->userID)) {
        if (row) row->loadUserIconWithImagePath("");
        user->userListIConImgPath.clear();
      } else {
        ask(user->userID);
      }
    }
  }
  if (!ids.empty()) sendUserListUserIconRequestWithIds(ids);
}

void RoomUserPortraits::sendUserListUserIconRequestWithIds(const std::string& ids) {
  // The answer may arrive after this loader is gone; the weak pointer then makes it a no-op.
  const std::weak_ptr<RoomUserPortraits> weak = weak_from_this();
  LiveRoomRequests::sendRoomUserIconRequestWithUserIDs(
      ids, weak,
      [weak](const ResponsePtr& response) {
        if (auto self = weak.lock()) self->requestUserIconSuccess(response);
      },
      // A failed request changes nothing: the rows keep their portraits.
      [](const ResponsePtr&) {}, false);
}

void RoomUserPortraits::requestUserIconSuccess(const ResponsePtr& response) {
  std::vector<QVRoomUserListZoneItem> items;
  if (response && response->returnDataArray) {
    for (const auto& element : *response->returnDataArray) {
      // The pointer form of any_cast yields null for another type instead of throwing, so foreign
      // elements are skipped.
      if (const auto* item = std::any_cast<QVRoomUserListZoneItem>(&element)) items.push_back(*item);
    }
  }
  visibleCellsDataArray_ = items;
  loadUserIconFromArray(items);
}

void RoomUserPortraits::loadUserIconFromArray(const std::vector<QVRoomUserListZoneItem>& items) {
  for (const auto& item : items) {
    // A portrait may have become known while the request was out.
    if (knownPath(item.zoneUserid)) continue;
    loadImageWithUrl(item.zoneUserportrait, item.zoneUserid);
  }
}

void RoomUserPortraits::loadImageWithUrl(const std::string& url, const std::string& userId) {
  if (url.empty() || userId.empty() || url.find(kDefaultPortraitUrlPart) != std::string::npos) return;
  if (ImageFileManager::fileExistsForResourceAtURL(url)) {
    const auto path = ImageFileManager::getImageStoragePathWithUrl(url);
    if (!path) return;
    // The path must be stored before loadVisiableCellDataWithUserIconId, which reads it back
    // through knownPath and would otherwise blank the row.
    userIconImgPathDict_[userId] = *path;
    updateUserItemWithUserId(userId, *path, url);
    loadVisiableCellDataWithUserIconId(userId);
    return;
  }
  // The id travels as a std::string inside the std::any, and the receiver must cast to exactly
  // that type. Passing this as owner lets the receiver recognise its own downloads.
  ImageDownLoadManager::shareImageDownLoadManager().addToWaitQueueWithUrl(url, std::any(userId), this, true, true);
}

void RoomUserPortraits::receiveImageDownloadSuccessNotification(const platform::Notification& notification) {
  auto host = host_.lock();
  // A result arriving while the tab is hidden is not recorded, so the id stays unknown and a later
  // pass can ask for it again.
  if (!host || !host->isRoomInfoViewAppear()) return;
  const auto* item = notification.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey);
  // The scheduler is shared: only a download this loader queued names one of its users.
  if (!item || !*item || (*item)->owner != this) return;
  const auto* userId = std::any_cast<std::string>(&(*item)->userData);
  if (!userId || userId->empty()) return;
  userIconImgPathDict_[*userId] = (*item)->imagePath;
  loadVisiableCellDataWithUserIconId(*userId);
  updateUserItemWithUserId(*userId, (*item)->imagePath, (*item)->imageUrl);
}

void RoomUserPortraits::loadVisiableCellDataWithUserIconId(const std::string& userId) {
  auto host = host_.lock();
  if (!host) return;
  const auto& rows = host->portraitRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]->userID != userId) continue;
    const auto* path = knownPath(userId);
    rows[i]->userListIConImgPath = path ? *path : std::string();
    auto table = host->portraitTable();
    if (!table) return;
    // The position in the rows doubles as the table row in section 0. The record is already
    // updated by now, so a missing cell loses nothing.
    auto cell = std::dynamic_pointer_cast<RoomUserListTableCell>(
        table->cellForRowAtIndexPath(ui::IndexPath{0, static_cast<int>(i)}));
    if (cell) cell->loadUserIconWithImagePath(rows[i]->userListIConImgPath);
    return;
  }
}

std::shared_ptr<UserItem> RoomUserPortraits::firstUserWithId(const std::string& userId) const {
  auto host = host_.lock();
  if (!host) return nullptr;
  for (const auto& user : host->portraitRows()) {
    if (user->userID == userId) return user;
  }
  return nullptr;
}

void RoomUserPortraits::updateUserItemWithUserId(const std::string& userId, const std::string& imagePath,
                                                 const std::string& imageUrl) {
  // Only the first match is updated; another row with the same id gets the path when a later pass
  // covers it.
  if (auto user = firstUserWithId(userId)) {
    user->userListIConImgPath = imagePath;
    user->userListIconUrl = imageUrl;
  }
}
