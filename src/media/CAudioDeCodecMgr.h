/*
 * Declares the audio decode manager, whose decode calls return false until CreateCodec has opened
 * a codec and again after CloseCodec.
 */
#pragma once

#include "media/CDeCodecMgr.h"

// AAC frames, one per packet.
class CAudioDeCodecMgr : public CDeCodecMgr {
 public:
  CAudioDeCodecMgr();
  ~CAudioDeCodecMgr() override;

  bool CreateCodec(unsigned char device, CChannelConfig* config) override;
  void CloseCodec() override;
  bool DeCodecRtpData(CRtpDataFrame& frame, int length, QVMovieFrame*& out, unsigned& outLength) override;
  bool DealPackLosted(QVMovieFrame*& out, unsigned& outLength) override;
};
