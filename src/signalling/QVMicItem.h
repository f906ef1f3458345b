#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/UserItem.h"
#include "signalling/MediaConfigItem.h"
#include "signalling/RoomUserSource.h"

struct STRU_MIC_STATE_INFO;
struct STRU_CL_CAS_SPEAKER_CHANNEL_ID;
class QVMicItem;

// What a microphone slot asks of the chat session that builds it: its users (RoomUserSource:
// the session's member for the id, or a placeholder named by the id) and the microphone's own
// questions. Every question is optional: the default answers nothing (nullptr / std::nullopt).
class MicItemDataSource : public RoomUserSource {
 public:
  // The media-server address of the login reply or of the last change.
  virtual std::optional<std::string> getRTMPAddrWithMicItem(QVMicItem& micItem);
  virtual std::optional<std::string> getRoomIdMicItem(QVMicItem& micItem);
  // The media configuration at that index when the list is long enough.
  virtual std::optional<MediaConfigItem> getVideoConfigItemWithMicIndex(int index);
};

// One occupied microphone of a room: who speaks, the RTP channels of its audio
// and video, its media server and configuration.
class QVMicItem {
 public:
  int16_t micIndex = 0;
  int32_t micState = 0;
  std::shared_ptr<UserItem> managerUserItem;
  std::shared_ptr<UserItem> speakUserItem;
  int16_t micTime = 0;
  std::string audioChannelID;  // signed 32-bit decimal
  std::string videoChannelID;
  std::weak_ptr<MicItemDataSource> dataSource;  // not owned
  std::optional<std::string> fmsAddr;
  std::optional<std::string> roomId;
  std::optional<MediaConfigItem> videoConfigItem;

  QVMicItem() = default;
  QVMicItem(const STRU_MIC_STATE_INFO& info, const std::shared_ptr<MicItemDataSource>& source);
  QVMicItem(const STRU_CL_CAS_SPEAKER_CHANNEL_ID& info, const std::shared_ptr<MicItemDataSource>& source);

  static std::shared_ptr<QVMicItem> initWithMicStateStru(const STRU_MIC_STATE_INFO& info,
                                                         const std::shared_ptr<MicItemDataSource>& source);
  static std::shared_ptr<QVMicItem> initWithSpeakerChannelStru(const STRU_CL_CAS_SPEAKER_CHANNEL_ID& info,
                                                               const std::shared_ptr<MicItemDataSource>& source);

  // Takes the media-server address and the room id from the data source, only
  // when it answers both.
  void loadFmsAddr();

  // "rtmp://<fmsAddr>/chat/stream_room_<roomId>_<micIndex + 1>_v"; none when
  // the address or the room id is absent.
  std::optional<std::string> rtmpUrl() const;

 private:
  void loadVideoConfig();
};
