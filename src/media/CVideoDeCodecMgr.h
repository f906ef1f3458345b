#pragma once

#include "media/CDeCodecMgr.h"

// H.264 frames: nothing is decoded until a key frame (M bit) arrives, and again after
// every lost frame until the next key frame.
class CVideoDeCodecMgr : public CDeCodecMgr {
 public:
  CVideoDeCodecMgr();
  ~CVideoDeCodecMgr() override;

  bool CreateCodec(unsigned char device, CChannelConfig* config) override;
  void CloseCodec() override;
  bool DeCodecRtpData(CRtpDataFrame& frame, int length, QVMovieFrame*& out, unsigned& outLength) override;
  bool DealPackLosted(QVMovieFrame*& out, unsigned& outLength) override;
  bool InterpolateFrame(char* buffer, unsigned& length) override;

  bool KeyFrameSeen() const { return keyFrameSeen_; }

 private:
  bool keyFrameSeen_ = false;
  bool waitForKeyFrame_ = true;
};
