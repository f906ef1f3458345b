/*
 * Gives FFmpeg contexts, frames, packets and resamplers a single owner each, released through the
 * library's own free function when the pointer is reset or leaves scope.
 */
#pragma once
// Owning pointers for FFmpeg objects. Include only from .cpp files that include FFmpeg.

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
}

// FFmpeg's free call wants the address of a pointer so it can null it; here it nulls only the
// by-value parameter.
struct AVCodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AVFrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AVPacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrContextFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

using AVCodecContextPtr = std::unique_ptr<AVCodecContext, AVCodecContextFree>;
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameFree>;
using AVPacketPtr = std::unique_ptr<AVPacket, AVPacketFree>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextFree>;
