#include "media/FFH264Decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/FFmpegLog.h"
#include "media/FFmpegPtr.h"
#include "media/QVMovieFrame.h"
#include "platform/Log.h"

struct FFH264Decoder::Impl {
  const AVCodec* m_pFFH264Dec = nullptr;
  AVCodecContextPtr m_pVideoContext;
  AVFramePtr m_pFrame;
  AVFramePtr scratch;
  AVPacketPtr packet;
};

FFH264Decoder::FFH264Decoder() = default;
FFH264Decoder::~FFH264Decoder() { Close(); }

bool FFH264Decoder::Init() {
  if (impl_) return false;
  RouteFFmpegLogToHouseLog();
  auto impl = std::make_unique<Impl>();
  impl->m_pFFH264Dec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (impl->m_pFFH264Dec) impl->m_pVideoContext.reset(avcodec_alloc_context3(impl->m_pFFH264Dec));
  impl->m_pFrame.reset(av_frame_alloc());
  impl->scratch.reset(av_frame_alloc());
  impl->packet.reset(av_packet_alloc());
  if (!impl->m_pVideoContext || !impl->m_pFrame || !impl->scratch || !impl->packet) {
    platform::Log::error("could not open codec");
    return false;
  }
  // One thread and low delay: every access unit gives its picture at once, so the picture
  // carries the time stamp of the packets it came from.
  impl->m_pVideoContext->thread_count = 1;
  impl->m_pVideoContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
  if (avcodec_open2(impl->m_pVideoContext.get(), impl->m_pFFH264Dec, nullptr) < 0) {
    platform::Log::error("could not open codec");
    return false;
  }
  impl_ = std::move(impl);
  return true;
}

bool FFH264Decoder::DecodePicture(const char* data, int length, YuvPictureView& picture) {
  if (!impl_ || !data || length <= 0) return false;
  AVPacket* pkt = impl_->packet.get();
  av_packet_unref(pkt);
  pkt->data = reinterpret_cast<uint8_t*>(const_cast<char*>(data));
  pkt->size = length;
  int rc = avcodec_send_packet(impl_->m_pVideoContext.get(), pkt);
  pkt->data = nullptr;
  pkt->size = 0;
  if (rc < 0 && rc != AVERROR(EAGAIN)) return false;
  AVFrame* keep = impl_->m_pFrame.get();
  av_frame_unref(keep);
  if (avcodec_receive_frame(impl_->m_pVideoContext.get(), keep) < 0) return false;
  // Baseline streams give at most one picture per access unit; should more come, the last wins.
  while (avcodec_receive_frame(impl_->m_pVideoContext.get(), impl_->scratch.get()) >= 0) {
    av_frame_unref(keep);
    av_frame_move_ref(keep, impl_->scratch.get());
  }
  if (!keep->data[0]) return false;
  picture.width = keep->width;
  picture.height = keep->height;
  for (int i = 0; i < 3; ++i) {
    picture.planes[i] = keep->data[i];
    picture.strides[i] = keep->linesize[i];
  }
  picture.keyFrame = keep->pict_type == AV_PICTURE_TYPE_I;
  return true;
}

void FFH264Decoder::Close() { impl_.reset(); }

int FFH264Decoder::Decode(const char* data, int length, QVMovieFrame*& out, bool* key) {
  if (!data || !key || length <= 0) return 0;
  YuvPictureView picture;
  if (!DecodePicture(data, length, picture)) return 0;
  *key = picture.keyFrame;
  out = LendYuvFrame(picture, impl_->m_pFrame.get());
  if (!out) out = BuildYuvFrame(picture);
  av_frame_unref(impl_->m_pFrame.get());
  return out ? 1 : 0;
}

namespace {

// Copies bytes without pulling the destination into the cache: a picture is written once
// and read later on another thread, while the decoder's reference pictures should stay
// cached for the next access unit.
void StreamCopy(unsigned char* dst, const uint8_t* src, size_t n) {
#if defined(__SSE2__)
  const size_t head = std::min(n, (16 - (reinterpret_cast<uintptr_t>(dst) & 15)) & 15);
  std::memcpy(dst, src, head);
  dst += head;
  src += head;
  n -= head;
  for (; n >= 64; n -= 64, dst += 64, src += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 48), d);
  }
#endif
  std::memcpy(dst, src, n);
}

// Copies `rows` rows of `width` bytes (cut to the stride) into a packed buffer.
CQVDataBuf* CopyPlane(const uint8_t* src, int stride, int width, int rows) {
  const int take = std::min(width, stride);
  auto* buf = new CQVDataBuf(nullptr, width * rows);  // reference-counted engine buffer
  if (buf->GetLength() != width * rows) {
    buf->release();
    return nullptr;
  }
  unsigned char* dst = buf->GetBuffer();
  if (stride == width) {  // rows already packed: one copy
    StreamCopy(dst, src, static_cast<size_t>(width) * static_cast<size_t>(rows));
    return buf;
  }
  for (int y = 0; y < rows; ++y) {
    StreamCopy(dst + static_cast<ptrdiff_t>(y) * width, src + static_cast<ptrdiff_t>(y) * stride,
               static_cast<size_t>(take));
    if (take < width) std::memset(dst + static_cast<ptrdiff_t>(y) * width + take, 0, static_cast<size_t>(width - take));
  }
  return buf;
}

}  // namespace

QVMovieFrame* LendYuvFrame(const YuvPictureView& picture, const AVFrame* decoded) {
  if (!picture.planes[0] || !picture.planes[1] || !picture.planes[2] || !decoded) return nullptr;
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 8192 || picture.height > 8192) return nullptr;
  const int cw = (picture.width + 1) / 2;
  const int ch = (picture.height + 1) / 2;
  // Only rows the decoder already packed can be handed on as they lie.
  if (picture.strides[0] != picture.width || picture.strides[1] != cw || picture.strides[2] != cw) return nullptr;
  // A new reference to the decoder's picture keeps its buffers out of the decoder's pool
  // until the last plane is released (the decoder never writes a picture it has output).
  AVFrame* clone = av_frame_clone(decoded);
  if (!clone) return nullptr;
  std::shared_ptr<const void> owner(clone, [](const void* f) {
    AVFrame* frame = static_cast<AVFrame*>(const_cast<void*>(f));
    av_frame_free(&frame);
  });
  auto lend = [&](int plane, int w, int h) {
    return new CQVDataBuf(const_cast<uint8_t*>(picture.planes[plane]), w * h, owner);  // reference-counted
  };
  auto* frame = new QVVideoFrameYUV();  // handed over with one reference
  frame->width = static_cast<uint32_t>(picture.width);
  frame->height = static_cast<uint32_t>(picture.height);
  frame->luma = lend(0, picture.width, picture.height);
  frame->chromaB = lend(1, cw, ch);
  frame->chromaR = lend(2, cw, ch);
  return frame;
}

QVMovieFrame* BuildYuvFrame(const YuvPictureView& picture) {
  if (!picture.planes[0] || !picture.planes[1] || !picture.planes[2]) return nullptr;
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 8192 || picture.height > 8192) return nullptr;
  // Odd sizes keep their last chroma row and column.
  const int cw = (picture.width + 1) / 2;
  const int ch = (picture.height + 1) / 2;
  auto* frame = new QVVideoFrameYUV();  // handed over with one reference
  frame->width = static_cast<uint32_t>(picture.width);
  frame->height = static_cast<uint32_t>(picture.height);
  frame->luma = CopyPlane(picture.planes[0], picture.strides[0], picture.width, picture.height);
  frame->chromaB = CopyPlane(picture.planes[1], picture.strides[1], cw, ch);
  frame->chromaR = CopyPlane(picture.planes[2], picture.strides[2], cw, ch);
#if defined(__SSE2__)
  _mm_sfence();  // the streamed stores are visible before the frame is handed on
#endif
  if (!frame->luma || !frame->chromaB || !frame->chromaR) {
    frame->release();
    return nullptr;
  }
  return frame;
}
