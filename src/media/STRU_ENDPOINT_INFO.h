#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "media/CRecvChannel.h"
#include "media/ITimeStampNotify.h"

// One remote speaker: its address as given, its capability, the time base shared by its
// audio and video channels, and those channels (index 0 audio, 1 video; owned).
struct STRU_ENDPOINT_INFO : public ITimeStampNotify {
  explicit STRU_ENDPOINT_INFO(long long id) : endpointId(id) {}

  void OnTimeStampChange(unsigned local, unsigned remote) override {
    localTimeStamp = local;
    remoteTimeStamp = remote;
  }
  unsigned GetLocalTimeStamp() override { return localTimeStamp; }
  unsigned GetRemoteTimeStamp() override { return remoteTimeStamp; }
  void SetPlayTimeStamp(unsigned video, unsigned audio) override {
    videoPlayStamp = video;
    audioPlayStamp = audio;
  }
  void GetPlayTimeStamp(unsigned& video, unsigned& audio) override {
    video = videoPlayStamp;
    audio = audioPlayStamp;
  }

  long long endpointId;
  std::string address;  // at most 15 characters
  unsigned short port = 0;
  bool addressFlag = false;
  // Written and read by the audio and the video pulling threads.
  std::atomic<unsigned> localTimeStamp{0};
  std::atomic<unsigned> remoteTimeStamp{0};
  std::atomic<unsigned> audioPlayStamp{0};
  std::atomic<unsigned> videoPlayStamp{0};
  unsigned capability = 0;
  std::array<std::unique_ptr<CRecvChannel>, 2> channels;
};
