#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/QVRoomUserListZoneItem.h"
#include "dataservice/RequestItem.h"
#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/ui/TableView.h"

class UserItem;

// What the portrait loading reads of the information tab: its rows (the tab's own records, which
// it may give a portrait path), its table and whether it is shown.
class RoomUserPortraitsHost {
 public:
  virtual ~RoomUserPortraitsHost() = default;
  [[nodiscard]] virtual const std::vector<std::shared_ptr<UserItem>>& portraitRows() const = 0;
  [[nodiscard]] virtual std::shared_ptr<platform::ui::TableView> portraitTable() const = 0;
  [[nodiscard]] virtual bool isRoomInfoViewAppear() const = 0;
};

// The information tab's portraits, loaded lazily: whenever the list comes to rest, the ids of
// the rows on screen (and of three rows above and below, when there are that many) whose
// portrait is not known yet go out in one request; each answer's picture comes from the disk
// cache or through the shared download scheduler, at the head of its queue. Every portrait
// found is remembered by user id for the life of the tab. Guests (ids longer than 10
// characters) and the default portrait are never asked for.
//
// The scheduler is shared by every picture of the application: a finished download is taken
// only when this loader queued it (its owner) and the tab is shown. Main thread only.
class RoomUserPortraits : public std::enable_shared_from_this<RoomUserPortraits> {
 public:
  // Rows above and below the visible ones that a pass covers.
  static constexpr int kWindowMargin = 3;
  // A portrait URL holding this is the default portrait: never downloaded.
  static constexpr char kDefaultPortraitUrlPart[] = "/zoneportrait/default.jpg";

  static std::shared_ptr<RoomUserPortraits> make(std::weak_ptr<RoomUserPortraitsHost> host);
  explicit RoomUserPortraits(std::weak_ptr<RoomUserPortraitsHost> host);
  ~RoomUserPortraits();
  RoomUserPortraits(const RoomUserPortraits&) = delete;
  RoomUserPortraits& operator=(const RoomUserPortraits&) = delete;

  // One pass over the rows at rest (see above).
  void getVisibleListTableViewMoreCellDic();
  void sendUserListUserIconRequestWithIds(const std::string& ids);
  void requestUserIconSuccess(const ResponsePtr& response);
  void loadUserIconFromArray(const std::vector<QVRoomUserListZoneItem>& items);
  void loadImageWithUrl(const std::string& url, const std::string& userId);
  void receiveImageDownloadSuccessNotification(const platform::Notification& notification);
  // The row of that user takes the known portrait (its cell too, when on screen).
  void loadVisiableCellDataWithUserIconId(const std::string& userId);
  // The first user with that id gets the path and the URL.
  void updateUserItemWithUserId(const std::string& userId, const std::string& imagePath, const std::string& imageUrl);

  // The portrait file known for a user, if any.
  [[nodiscard]] const std::string* knownPath(const std::string& userId) const;
  [[nodiscard]] const std::map<std::string, std::string>& userIconImgPathDict() const { return userIconImgPathDict_; }
  [[nodiscard]] const std::vector<QVRoomUserListZoneItem>& visibleCellsDataArray() const {
    return visibleCellsDataArray_;
  }
  // Everything forgotten (the tab dropped its view after a memory warning).
  void reset();

 private:
  std::shared_ptr<UserItem> firstUserWithId(const std::string& userId) const;

  std::weak_ptr<RoomUserPortraitsHost> host_;
  std::map<std::string, std::string> userIconImgPathDict_;
  std::vector<std::weak_ptr<platform::ui::TableViewCell>> visibleCellsArray_;
  std::vector<QVRoomUserListZoneItem> visibleCellsDataArray_;
  platform::ObserverToken downloads_;
};
