/*
 * Creates the AAC codec for a channel and turns RTP payloads into audio frames stamped with the
 * packet's time. CreateCodec must succeed before either decode method can produce anything.
 */
#include "media/CAudioDeCodecMgr.h"

#include "media/CAACCodec.h"
#include "media/CRtpDataFrame.h"
#include "media/MediaTrace.h"
#include "media/QVMovieFrame.h"

CAudioDeCodecMgr::CAudioDeCodecMgr() { m_deviceConfig.device = 0; }

CAudioDeCodecMgr::~CAudioDeCodecMgr() { CloseCodec(); }

bool CAudioDeCodecMgr::CreateCodec(unsigned char, CChannelConfig* config) {
  if (!config) return false;
  m_deviceConfig.sampleRate = config->sampleRate;
  m_deviceConfig.channels = config->channels;
  m_deviceConfig.bitsPerSample = config->bitsPerSample;
  // The device format above is already stored at this point, so it changes even when the codec is
  // refused.
  if (config->codecId != CChannelConfig::kCodecAAC) return false;
  auto codec = std::make_unique<CAACCodec>();
  codec->SetFormatInfo(config->bitRate, config->sampleRate, config->channels, config->bitsPerSample);
  if (!codec->Open(false)) {
    CloseCodec();
    return false;
  }
  codec->m_codecId = config->codecId;
  // An existing codec is replaced only after the new one has opened.
  m_pCodec = std::move(codec);
  return true;
}

void CAudioDeCodecMgr::CloseCodec() {
  if (!m_pCodec) return;
  MEDIA_TRACE(1, "CAudioDeCodecMgr::CloseCodec");
  m_pCodec.reset();
}

bool CAudioDeCodecMgr::DeCodecRtpData(CRtpDataFrame& frame, int, QVMovieFrame*& out, unsigned& outLength) {
  if (!m_pCodec || !frame.GetPayload()) return false;
  // outLength goes in twice, by value as the capacity and by reference as the result; CAACCodec
  // ignores the capacity.
  if (!m_pCodec->DeCodec(frame.GetPayload(), frame.GetPayloadLength(), out, outLength, outLength, true)) {
    MEDIA_TRACE(1, "CAudioDeCodecMgr::DeCodecRtpData: nothing decoded, stamp:" << frame.GetTimeStamp());
    return false;
  }
  if (out) out->timeStamp = frame.GetTimeStamp();
  return out != nullptr;
}

bool CAudioDeCodecMgr::DealPackLosted(QVMovieFrame*& out, unsigned& outLength) {
  if (!m_pCodec) return false;
  // With CAACCodec, null data decodes to nothing, so a lost packet returns false and sets
  // outLength to 0.
  return m_pCodec->DeCodec(nullptr, 0, out, outLength, outLength, true);
}
