#pragma once

#include <cstdint>

#include "media/CCodec.h"

// H.264 decoding through the decoder's C entry points.
class CH264Codec : public CCodec {
 public:
  CH264Codec();
  ~CH264Codec() override;

  void SetFrameInfo(short width, short height, short colorSpace, int fps);
  bool Open(bool encode) override;
  void Close() override;
  // Decodes one access unit. `outLength` is the capacity, or H x W x colour space / 8 when
  // the height is not a multiple of 16.
  bool DeCodec(const char* data, unsigned length, QVMovieFrame*& out, unsigned capacity, unsigned& outLength,
               bool mark) override;
  bool EnCodec(const char*, unsigned, char*, unsigned, unsigned&, bool&) override { return false; }

  int16_t m_sVideoWidth = 0;
  int16_t m_sVideoHeight = 0;
  int16_t m_sColorSpace = 0;
  int16_t m_sAdjustVideoHeight = 0;
  int32_t m_iVideoFps = 5;

 private:
  bool newDecoder_ = false;
  void* handle_ = nullptr;
  void* (*create_)() = nullptr;
  void (*close_)(void*) = nullptr;
  bool (*decode_)(void*, char*, int, QVMovieFrame*&, int*, bool*) = nullptr;
  int (*version_)() = nullptr;
};
