#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/RoomMediaRecords.h"
#include "media/IMediaProcess.h"

class IUserMediaFilter;

// One microphone: who speaks on it, the SSRCs of the speaker's audio and video, whether
// each is played, its media configuration, and the consumer of its decoded frames. It is
// the media hook of its receive channels, so it must not move while they exist.
struct STRU_MIC_RES_INFO : public IMediaProcess {
  STRU_MIC_RES_INFO() { ResetState(); }
  STRU_MIC_RES_INFO(const STRU_MIC_RES_INFO&) = delete;
  STRU_MIC_RES_INFO& operator=(const STRU_MIC_RES_INFO&) = delete;

  void ResetState();
  // Passes each decoded frame to the filter, without any lock of the library.
  void OnReadMediaData(long long endpointId, unsigned char device, const QVMovieFrame* frame, unsigned int length,
                       int reserved, unsigned int* reservedOut) override;

  int64_t speaker = 0;
  int32_t audioChannelId = 0;
  int32_t videoChannelId = 0;
  bool audioPlay = true;
  bool videoPlay = false;
  STRU_AUDIO_CONFIG_INFO audioConfig;
  STRU_VIDEO_CONFIG_INFO videoConfig;
  // Set before the microphone plays and read by the render threads.
  std::atomic<IUserMediaFilter*> filter{nullptr};
};
