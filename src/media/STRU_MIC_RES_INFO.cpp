/*
 * Puts a microphone's record back to its idle state and forwards decoded frames to its filter.
 */
#include "media/STRU_MIC_RES_INFO.h"

#include "media/IUserMediaFilter.h"

void STRU_MIC_RES_INFO::ResetState() {
  speaker = 0;
  audioChannelId = 0;
  videoChannelId = 0;
  audioPlay = true;
  videoPlay = false;
  audioConfig = STRU_AUDIO_CONFIG_INFO{};
  videoConfig = STRU_VIDEO_CONFIG_INFO{};
  filter = nullptr;
}

void STRU_MIC_RES_INFO::OnReadMediaData(long long endpointId, unsigned char device, const QVMovieFrame* frame,
                                        unsigned int length, int, unsigned int*) {
  // Loads the pointer once, so the null test and the call use the same filter even if another
  // thread changes it in between.
  if (IUserMediaFilter* f = filter.load()) f->DrawMediaData(endpointId, device, frame, static_cast<int>(length));
}
