#pragma once

#include <cstdint>

#include "media/CQVDataBuf.h"
#include "media/QVObject.h"

// Decoded media frames. A frame is handed over with one reference; whoever keeps it
// retains it, whoever is done with it releases it. A frame releases the buffers it holds.

class QVMovieFrame : public QVObject {
 public:
  enum { kAudio = 0, kVideo = 1 };

  int32_t mediaType;
  // The packet's RTP time stamp (sender's 32-bit millisecond clock), kept exactly: a double
  // holds every 32-bit value, where a float would round stamps above 2^24 ms.
  double timeStamp = 0;
  float duration = 0;

 protected:
  explicit QVMovieFrame(int32_t type) : mediaType(type) {}
  ~QVMovieFrame() override = default;
};

// Interleaved 32-bit float samples in the range -1 to 1.
class QVAudioFrame : public QVMovieFrame {
 public:
  QVAudioFrame() : QVMovieFrame(kAudio) {}

  CQVDataBuf* data = nullptr;

 protected:
  ~QVAudioFrame() override;
};

class QVVideoFrame : public QVMovieFrame {
 public:
  enum { kPackedRGB = 0, kThreePlanes = 1 };

  int32_t pixelFormat;
  uint32_t width = 0;
  uint32_t height = 0;

 protected:
  explicit QVVideoFrame(int32_t format) : QVMovieFrame(kVideo), pixelFormat(format) {}
  ~QVVideoFrame() override = default;
};

// YUV 4:2:0: luma is width x height bytes, chromaB and chromaR (width / 2) x (height / 2)
// bytes each, rows packed without gaps.
class QVVideoFrameYUV : public QVVideoFrame {
 public:
  QVVideoFrameYUV() : QVVideoFrame(kThreePlanes) {}

  CQVDataBuf* luma = nullptr;
  CQVDataBuf* chromaB = nullptr;
  CQVDataBuf* chromaR = nullptr;

 protected:
  ~QVVideoFrameYUV() override;
};

// height rows of packed 24-bit RGB, stride bytes apart.
class QVVideoFrameRGB : public QVVideoFrame {
 public:
  QVVideoFrameRGB() : QVVideoFrame(kPackedRGB) {}

  int32_t stride = 0;
  CQVDataBuf* data = nullptr;

 protected:
  ~QVVideoFrameRGB() override;
};
