#pragma once

// The time base shared by the audio and video channels of one speaker: the local time and
// the speaker's time stamp at one moment, and the stamps of the last frames taken.
class ITimeStampNotify {
 public:
  virtual ~ITimeStampNotify() = default;
  virtual void OnTimeStampChange(unsigned localTime, unsigned remoteTimeStamp) = 0;
  virtual unsigned GetLocalTimeStamp() = 0;
  virtual unsigned GetRemoteTimeStamp() = 0;
  virtual void SetPlayTimeStamp(unsigned videoStamp, unsigned audioStamp) = 0;
  virtual void GetPlayTimeStamp(unsigned& videoStamp, unsigned& audioStamp) = 0;
};
