#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QVMovieFrame;

// AAC decoding of raw frames (one per packet, no ADTS header on the wire). Each frame gets
// the client's fixed ADTS header (AAC LC, 24 kHz, mono) before it reaches FFmpeg; decoded
// samples are converted once to the output rate and channel count, as signed 16-bit
// (DecodeSamples) or as floats (Decode, the engine's frames). An instance is used one way.
class AACDec {
 public:
  static constexpr int kAdtsHeaderSize = 7;
  static constexpr int kMaxPayload = 768;
  static constexpr int kOutputBufferBytes = 8292;

  AACDec();
  ~AACDec();
  AACDec(const AACDec&) = delete;
  AACDec& operator=(const AACDec&) = delete;

  // Writes the 7-byte ADTS header for a raw frame of `payloadLength` bytes.
  static void WriteAdtsHeader(uint8_t* header, int payloadLength);

  // Output format of the converted samples; 48 kHz stereo unless set before the first frame.
  void SetOutputFormat(int sampleRate, int channels);
  int OutputSampleRate() const { return outRate_; }
  int OutputChannels() const { return outChannels_; }

  // Opens the decoder. The format arguments are the room's announcement; the decoder learns
  // the real format from the stream.
  bool Init(unsigned bitRate, unsigned sampleRate, unsigned bits, unsigned channels);
  // Decodes one raw frame into 16-bit interleaved samples; returns the sample count (all
  // channels) now in `Samples()`, 0 when nothing came out or on failure.
  int DecodeSamples(const char* data, int length);
  const int16_t* Samples() const { return outBuffer_.data(); }
  // Decodes one raw frame into a new audio frame of interleaved floats in -1..1 at the output
  // format; returns its byte length (0 when nothing came out).
  int Decode(const char* data, int length, QVMovieFrame*& out, int ignored, bool flag);
  void Close();

 private:
  struct Impl;
  // Decodes and converts into `out` (16-bit or float samples, at most maxSamples); returns the
  // sample count (all channels).
  int DecodeInto(const char* data, int length, bool floats, uint8_t* out, int maxSamples);

  std::unique_ptr<Impl> impl_;
  std::array<uint8_t, kAdtsHeaderSize + kMaxPayload> packetBuffer_{};
  std::array<int16_t, kOutputBufferBytes / 2> outBuffer_{};
  int outRate_ = 48000;
  int outChannels_ = 2;
};
