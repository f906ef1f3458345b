#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RoomMediaRecords.h"
#include "media/IUserMediaFilter.h"
#include "media/IWydMediaLib.h"
#include "media/QVRef.h"
#include "platform/Mutex.h"

class PlayoutEventOutbox;
class QVAudioManager;
class QVMobileRTPMicTrans;

// The engine bridge: keeps the identity and per-slot configuration the facade hands down,
// creates and releases the media library, starts and stops the audio output, owns one
// playout object per playing slot and, as the library's media filter, routes every decoded
// frame to the playout object of the slot whose speaker sent it.
//
// Threads: everything runs on the main thread except DrawMediaData, which the library calls
// on its render threads. The route lock guards what DrawMediaData reads (the speakers and the
// playout objects); it is never held while calling the library, the audio output or a
// playout object, so DrawMediaData (which runs under the library's render locks) never waits
// for a main-thread call into the library.
class QVMobileRTP : public IUserMediaFilter {
 public:
  static constexpr int kSlotCount = 3;
  static constexpr uint16_t kMediaVersion = 29;
  using LibraryFactory = std::function<std::unique_ptr<IWydMediaLib>()>;

  // `events` receives the playout objects' events; `makeLibrary` null: a CChatMediaLibV1.
  explicit QVMobileRTP(std::shared_ptr<PlayoutEventOutbox> events, LibraryFactory makeLibrary = nullptr);
  ~QVMobileRTP() override;
  QVMobileRTP(const QVMobileRTP&) = delete;
  QVMobileRTP& operator=(const QVMobileRTP&) = delete;

  // Identity and server, written by the facade's setters.
  void SetRoomId(int32_t roomId) { roomId_ = roomId; }
  void SetUserId(int64_t userId) { userId_ = userId; }
  void SetNickName(std::string nick) { nickName_ = std::move(nick); }
  void SetPasswordMD5(std::string md5) { passwordMd5_ = std::move(md5); }
  void SetCmsAddr(std::string addr) { cmsAddr_ = std::move(addr); }
  void SetCmsPort(uint16_t port) { cmsPort_ = port; }
  void SetSessionKey(int32_t key) { sessionKey_ = key; }

  bool CreateIfNeeded();
  void CreateMediaLib();
  void PlayWithMicIndex(int slot);
  void CloseWithMicIndex(int slot);
  void CloseMobileRTP(bool keep);
  void SwitchAudioWithMicIndex(bool on, int slot);
  void SwitchVideoWithMicIndex(bool on, int slot);
  void setAudioConfigForMicIndex(const STRU_AUDIO_CONFIG_INFO& config, int slot);
  void setVideoConfigForMicIndex(const STRU_VIDEO_CONFIG_INFO& config, int slot);
  void setMicInfoForMicIndex(const STRU_MIC_STATE_INFO& info, int slot);
  void RemoveMediaConfigWithMicIndex(int slot);
  int getMicIndexWithUserId(int64_t userId);
  // Called on the render thread after each picture it queued, outside every lock of the
  // bridge (the facade posts a wake-up to the main loop's display tick). Set before playing.
  void SetVideoQueuedHandler(std::function<void()> handler);
  std::vector<int> GetPlayingMicTransIndexes();
  void SetQVMobileRTPEventWithMicIndex(int event, int slot);

  // IUserMediaFilter (render threads).
  void DrawMediaData(int64_t userId, uint8_t media, const QVMovieFrame* frame, int reserved) override;

  IWydMediaLib* MediaLib() { return library_.get(); }
  QVAudioManager* AudioManager() { return audio_; }
  QVRef<QVMobileRTPMicTrans> Playout(int slot);

 private:
  static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlotCount; }
  QVRef<QVMobileRTPMicTrans> RouteLocked(int64_t userId) REQUIRES(routeLock_);
  void TakeAudioOutput();

  const std::shared_ptr<PlayoutEventOutbox> events_;
  const LibraryFactory makeLibrary_;

  int32_t roomId_ = 0;
  int64_t userId_ = 0;
  std::string nickName_;
  std::string passwordMd5_;
  std::string cmsAddr_;
  uint16_t cmsPort_ = 0;
  int32_t sessionKey_ = 0;

  std::array<std::optional<STRU_AUDIO_CONFIG_INFO>, kSlotCount> audioConfigs_;
  std::array<std::optional<STRU_VIDEO_CONFIG_INFO>, kSlotCount> videoConfigs_;

  platform::Mutex routeLock_;
  std::array<std::optional<STRU_MIC_STATE_INFO>, kSlotCount> speakers_ GUARDED_BY(routeLock_);
  std::array<QVRef<QVMobileRTPMicTrans>, kSlotCount> playouts_ GUARDED_BY(routeLock_);
  std::shared_ptr<const std::function<void()>> videoQueued_ GUARDED_BY(routeLock_);

  QVAudioManager* audio_ = nullptr;  // the process-wide manager while held
  std::unique_ptr<IWydMediaLib> library_;
};
