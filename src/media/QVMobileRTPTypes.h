#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/MediaConfig.h"

// The state of one microphone slot as the engine facade reports it. Wire values unchanged.
enum QVMobileRTPEvent : int32_t {
  kQVMobileRTPEventNotReady = 0,       // something the slot needs is missing (also after close)
  kQVMobileRTPEventReady = 1,          // identity, server, configuration and speaker are set
  kQVMobileRTPEventPlaying = 2,        // video frames arrive (audio may or may not)
  kQVMobileRTPEventNoAudio = 3,        // audio had been arriving and stalled for 5 s
  kQVMobileRTPEventNoVideo = 4,        // video had been arriving and stalled for 5 s
  kQVMobileRTPEventNeither = 5,        // both stalled
  kQVMobileRTPEventPlayRequested = 6,  // play was asked; no picture shown yet
};

// The engine-side media configuration of one slot: the room's record as it is.
using RTPMediaConfigItem = MediaConfig;

// The speaker of one slot; ids are decimal texts, the channel ids the RTP sources of the
// speaker's audio and video.
struct RTPMicItem {
  int16_t micIndex = 0;
  std::string speakerUserId;
  std::string audioChannelID;
  std::string videoChannelID;
  std::string roomId;
};

class QVMobileRTP_Cocoa;

// Told of every event the facade reports, on the main thread; previous and current may be equal.
class QVMobileRTPCocoaDelegate {
 public:
  virtual ~QVMobileRTPCocoaDelegate() = default;
  virtual void qvMobileRTPCocoaEventChange(QVMobileRTP_Cocoa& facade, int previousEvent, int currentEvent,
                                           int micIndex) = 0;
};
