/*
 * Guards an H.264 decoder so that it is fed only from a marked frame onwards. CreateCodec must
 * succeed first; DeCodecRtpData then checks the marker and the payload bounds, decodes, and stamps
 * the picture with the packet's time. DealPackLosted closes the gate again, and the next marked
 * frame reopens it.
 */
#include "media/CVideoDeCodecMgr.h"

#include <functional>
#include <thread>

#include "media/CH264Codec.h"
#include "media/CRtpDataFrame.h"
#include "media/MediaTrace.h"
#include "media/QVMovieFrame.h"

CVideoDeCodecMgr::CVideoDeCodecMgr() { m_deviceConfig.device = 1; }

CVideoDeCodecMgr::~CVideoDeCodecMgr() { CloseCodec(); }

bool CVideoDeCodecMgr::CreateCodec(unsigned char, CChannelConfig* config) {
  if (!config) return false;
  // The first valid configuration fixes the picture size; later calls keep it even when their
  // config differs.
  if (m_deviceConfig.width < 1) {
    const VideoSize size = ValidVideoSize(config->width, config->height);
    m_deviceConfig.width = size.width;
    m_deviceConfig.height = size.height;
    m_deviceConfig.colorSpace = config->colorSpace;
  }
  if (config->codecId != CChannelConfig::kCodecH264) return false;
  auto codec = std::make_unique<CH264Codec>();
  codec->SetFrameInfo(m_deviceConfig.width, m_deviceConfig.height, m_deviceConfig.colorSpace, 0);
  if (!codec->Open(false)) {
    // This drops the codec from an earlier call, if there is one, so after a failed open nothing
    // can be decoded.
    CloseCodec();
    return false;
  }
  codec->m_codecId = config->codecId;
  m_pCodec = std::move(codec);
  MEDIA_TRACE(1, "CVideoDeCodecMgr::CreateCodec: ThreadID:" << std::hash<std::thread::id>{}(std::this_thread::get_id())
                                                            << " width:" << m_deviceConfig.width
                                                            << " height:" << m_deviceConfig.height);
  return true;
}

void CVideoDeCodecMgr::CloseCodec() {
  if (!m_pCodec) return;
  MEDIA_TRACE(1, "CVideoDeCodecMgr::CloseCodec: ThreadID:" << std::hash<std::thread::id>{}(std::this_thread::get_id()));
  m_pCodec.reset();
}

bool CVideoDeCodecMgr::DeCodecRtpData(CRtpDataFrame& frame, int length, QVMovieFrame*& out, unsigned& outLength) {
  const bool mark = frame.GetMarker();
  if (mark) {
    keyFrameSeen_ = true;
  } else if (!keyFrameSeen_) {
    return false;
  }
  const int header = frame.GetHeaderSize();
  // The length comes from the caller, so it is held against the room behind the header: with a
  // capacity of 1500 and a header of 12, at most 1488 bytes pass.
  if (!m_pCodec || header < 0 || length <= 0 || length > frame.GetCapacity() - header || !frame.GetPayload()) {
    return false;
  }
  if (!m_pCodec->DeCodec(frame.GetPayload(), static_cast<unsigned>(length), out, outLength, outLength, mark)) {
    MEDIA_TRACE(1, "CVideoDeCodecMgr::DeCodecRtpData: decoding failed, stamp:" << frame.GetTimeStamp());
    return false;
  }
  if (out) out->timeStamp = frame.GetTimeStamp();
  return out != nullptr;
}

bool CVideoDeCodecMgr::DealPackLosted(QVMovieFrame*&, unsigned&) {
  // No replacement picture is made for the loss; the outputs stay untouched and unmarked frames
  // are refused from here on.
  if (waitForKeyFrame_) keyFrameSeen_ = false;
  return false;
}

bool CVideoDeCodecMgr::InterpolateFrame(char* buffer, unsigned& length) {
  if (!keyFrameSeen_ || !m_pCodec) return false;
  return m_pCodec->InterpolateFrame(buffer, length);
}
