/*
 * Adapts AACDec to the CCodec interface, for decoding only. SetFormatInfo records the announced
 * format, Open checks it and creates the decoder, and DeCodec hands each payload over until Close
 * drops the decoder.
 */
#include "media/CAACCodec.h"

#include "media/AACDec.h"
#include "media/CMediaSettings.h"
#include "media/MediaTrace.h"

CAACCodec::CAACCodec() { m_codecId = 7; }

CAACCodec::~CAACCodec() { Close(); }

void CAACCodec::SetFormatInfo(unsigned short bitRateKbps, unsigned sampleRate, unsigned short channels,
                              unsigned short bits) {
  m_bitRate = bitRateKbps * 1000;
  m_waveFormat.channels = channels;
  m_waveFormat.samplesPerSec = sampleRate;
  m_waveFormat.bitsPerSample = bits;
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes per frame.
  m_waveFormat.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  m_waveFormat.avgBytesPerSec = sampleRate * channels * bits / 8;
}

bool CAACCodec::Open(bool encode) {
  if (m_waveFormat.channels == 0 || m_waveFormat.samplesPerSec == 0) {
    MEDIA_TRACE(1, "CAACCodec::Open: no channels or sample rate");
    return false;
  }
  if (encode) return false;
  if (!decoder_) decoder_ = std::make_unique<AACDec>();
  const CMediaSettings settings = CMediaSettings::Get();
  // The decoder's output follows the media settings, not the announced format; values
  // SetOutputFormat rejects leave its current format in place.
  decoder_->SetOutputFormat(settings.decodedAudioRate, settings.decodedAudioChannels);
  // Close must come before another Open, because Init refuses a decoder that is already open and
  // this path then drops it.
  if (!decoder_->Init(static_cast<unsigned>(m_bitRate), m_waveFormat.samplesPerSec, m_waveFormat.bitsPerSample,
                      m_waveFormat.channels)) {
    decoder_.reset();
    return false;
  }
  return true;
}

void CAACCodec::Close() { decoder_.reset(); }

bool CAACCodec::DeCodec(const char* data, unsigned length, QVMovieFrame*& out, unsigned, unsigned& outLength,
                        bool flag) {
  if (length > AACDec::kMaxPayload) {
    MEDIA_TRACE(1, "CAACCodec::DeCodec: payload of " << length << " bytes refused");
    return false;
  }
  if (!decoder_) return false;
  // Null or empty data gives 0 here, which is reported as false with out left untouched.
  outLength = static_cast<unsigned>(decoder_->Decode(data, static_cast<int>(length), out, 0, flag));
  return outLength != 0;
}
