/*
 * Declares the AAC codec object, which pairs the announced wave format with a decoder that exists
 * only between a successful Open and Close.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "media/CCodec.h"

// A forward declaration is enough for the unique_ptr member because the constructor and destructor
// are defined where AACDec is complete.
class AACDec;

// AAC decoding of one raw frame per packet.
class CAACCodec : public CCodec {
 public:
  struct WaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 44100 * 2 * 2;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
  };

  CAACCodec();
  ~CAACCodec() override;

  void SetFormatInfo(unsigned short bitRateKbps, unsigned sampleRate, unsigned short channels, unsigned short bits);
  bool Open(bool encode) override;
  void Close() override;
  // Payloads above 768 bytes are refused.
  bool DeCodec(const char* data, unsigned length, QVMovieFrame*& out, unsigned capacity, unsigned& outLength,
               bool mark) override;
  bool EnCodec(const char*, unsigned, char*, unsigned, unsigned&, bool&) override { return true; }

  // The decoder (null until opened).
  AACDec* Decoder() { return decoder_.get(); }

  WaveFormat m_waveFormat;
  // Holds bits per second once SetFormatInfo has run: 48 kbps is stored as 48000.
  int32_t m_bitRate = 16;

 private:
  std::unique_ptr<AACDec> decoder_;
};
