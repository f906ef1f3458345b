#pragma once

#include <memory>

#include "media/CChannelConfig.h"
#include "media/CCodec.h"

class CRtpDataFrame;
class QVMovieFrame;

// Turns assembled compressed frames of one channel into decoded frames.
class CDeCodecMgr {
 public:
  virtual ~CDeCodecMgr() = default;
  virtual bool CreateCodec(unsigned char device, CChannelConfig* config) = 0;
  virtual void CloseCodec() = 0;
  virtual const CDeviceConfig* GetDeviceConfig() { return &m_deviceConfig; }
  // Decodes `length` payload bytes of an assembled frame into a new frame (one reference).
  virtual bool DeCodecRtpData(CRtpDataFrame& frame, int length, QVMovieFrame*& out, unsigned& outLength) = 0;
  // Told when the channel lost a frame.
  virtual bool DealPackLosted(QVMovieFrame*&, unsigned&) { return false; }
  virtual bool InterpolateFrame(char*, unsigned&) { return false; }
  virtual bool SetCodecPrivateData(long, long) { return false; }

 protected:
  std::unique_ptr<CCodec> m_pCodec;
  CDeviceConfig m_deviceConfig;
};
