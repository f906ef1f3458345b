#include "media/AACDec.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "media/FFmpegLog.h"
#include "media/FFmpegPtr.h"
#include "media/QVMovieFrame.h"
#include "platform/Log.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
}

struct AACDec::Impl {
  const AVCodec* m_pAACDec = nullptr;
  AVCodecContextPtr m_pContext;
  AVFramePtr audioFrame;
  AVPacketPtr packet;
  SwrContextPtr resample_context;
  // The input format and the output sample format the converter was built for; a change
  // rebuilds it.
  int inRate = 0;
  int inFormat = -1;
  int outFormat = -1;
  AVChannelLayout inLayout{};
  ~Impl() { av_channel_layout_uninit(&inLayout); }
};

AACDec::AACDec() = default;
AACDec::~AACDec() { Close(); }

void AACDec::WriteAdtsHeader(uint8_t* h, int payloadLength) {
  const unsigned frameLength = static_cast<unsigned>(payloadLength + kAdtsHeaderSize) & 0x1FFF;
  const unsigned profile = 1;     // AAC LC (object type - 1)
  const unsigned freqIndex = 6;   // 24000 Hz
  const unsigned channelCfg = 1;  // mono
  const unsigned fullness = 0x7FF;
  h[0] = 0xFF;
  h[1] = 0xF1;  // sync low nibble, MPEG-4, layer 0, protection absent
  h[2] = static_cast<uint8_t>((profile << 6) | (freqIndex << 2) | (channelCfg >> 2));
  h[3] = static_cast<uint8_t>(((channelCfg & 3) << 6) | (frameLength >> 11));
  h[4] = static_cast<uint8_t>((frameLength >> 3) & 0xFF);
  h[5] = static_cast<uint8_t>(((frameLength & 7) << 5) | (fullness >> 6));
  h[6] = static_cast<uint8_t>((fullness & 0x3F) << 2);
}

void AACDec::SetOutputFormat(int sampleRate, int channels) {
  if (sampleRate < 8000 || sampleRate > 192000 || channels < 1 || channels > 2) return;
  outRate_ = sampleRate;
  outChannels_ = channels;
  if (impl_) impl_->resample_context.reset();
}

bool AACDec::Init(unsigned, unsigned, unsigned, unsigned) {
  if (impl_) return false;
  RouteFFmpegLogToHouseLog();
  auto impl = std::make_unique<Impl>();
  impl->m_pAACDec = avcodec_find_decoder(AV_CODEC_ID_AAC);
  if (impl->m_pAACDec) impl->m_pContext.reset(avcodec_alloc_context3(impl->m_pAACDec));
  impl->audioFrame.reset(av_frame_alloc());
  impl->packet.reset(av_packet_alloc());
  if (!impl->m_pContext || !impl->audioFrame || !impl->packet ||
      avcodec_open2(impl->m_pContext.get(), impl->m_pAACDec, nullptr) < 0) {
    platform::Log::error("could not open codec");
    return false;
  }
  impl_ = std::move(impl);
  return true;
}

int AACDec::DecodeInto(const char* data, int length, bool floats, uint8_t* out, int maxSamples) {
  if (!impl_ || !data || length <= 0 || length > kMaxPayload) return 0;
  WriteAdtsHeader(packetBuffer_.data(), length);
  std::memcpy(packetBuffer_.data() + kAdtsHeaderSize, data, static_cast<size_t>(length));
  AVPacket* pkt = impl_->packet.get();
  av_packet_unref(pkt);
  pkt->data = packetBuffer_.data();
  pkt->size = length + kAdtsHeaderSize;
  AVCodecContext* ctx = impl_->m_pContext.get();
  const int sent = avcodec_send_packet(ctx, pkt);
  pkt->data = nullptr;
  pkt->size = 0;
  if (sent < 0 && sent != AVERROR(EAGAIN)) return 0;

  AVFrame* frame = impl_->audioFrame.get();
  int total = 0;  // samples (all channels) written to the output buffer
  const int sampleBytes = floats ? 4 : 2;
  const AVSampleFormat outFormat = floats ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
  while (avcodec_receive_frame(ctx, frame) >= 0) {
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) {
      av_frame_unref(frame);
      continue;
    }
    // The converter follows the frame's real rate, layout and sample format.
    if (!impl_->resample_context || impl_->inRate != frame->sample_rate || impl_->inFormat != frame->format ||
        impl_->outFormat != outFormat || av_channel_layout_compare(&impl_->inLayout, &frame->ch_layout) != 0) {
      impl_->resample_context.reset();
      AVChannelLayout outLayout;
      av_channel_layout_default(&outLayout, outChannels_);
      SwrContext* swr = nullptr;
      const int rc = swr_alloc_set_opts2(&swr, &outLayout, outFormat, outRate_, &frame->ch_layout,
                                         static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&outLayout);
      SwrContextPtr owned(swr);
      if (rc < 0 || !owned || swr_init(owned.get()) < 0) {
        av_frame_unref(frame);
        return 0;
      }
      impl_->resample_context = std::move(owned);
      impl_->inRate = frame->sample_rate;
      impl_->inFormat = frame->format;
      impl_->outFormat = outFormat;
      av_channel_layout_uninit(&impl_->inLayout);
      av_channel_layout_copy(&impl_->inLayout, &frame->ch_layout);
    }
    SwrContext* swr = impl_->resample_context.get();
    // The room left in the output buffer bounds the conversion before it runs: a frame that
    // cannot fit is dropped, and the converter never writes past the room (a few samples of
    // filter delay it cannot place stay inside it for the next frame).
    const int roomFrames = (maxSamples - total) / outChannels_;
    const int64_t needed = av_rescale_rnd(frame->nb_samples, outRate_, frame->sample_rate, AV_ROUND_UP);
    if (needed < 0 || needed > roomFrames) {
      av_frame_unref(frame);
      continue;  // dropped: it would not fit
    }
    uint8_t* outPlanes[1] = {out + static_cast<ptrdiff_t>(total) * sampleBytes};
    const int got =
        swr_convert(swr, outPlanes, roomFrames, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    av_frame_unref(frame);
    if (got < 0) return 0;
    total += got * outChannels_;
  }
  return total;
}

int AACDec::DecodeSamples(const char* data, int length) {
  return DecodeInto(data, length, false, reinterpret_cast<uint8_t*>(outBuffer_.data()),
                    static_cast<int>(outBuffer_.size()));
}

void AACDec::Close() { impl_.reset(); }

int AACDec::Decode(const char* data, int length, QVMovieFrame*& out, int, bool) {
  if (!data || length <= 0) return 0;
  // The converter writes floats straight into the frame's own buffer: the output wants floats
  // (a 16-bit step between would cost a conversion each way and a rounding), and a buffer the
  // heap hands out again warm costs less than a copy into the engine pool, whose first-fit
  // rover walks its whole arena and so writes every frame to memory out of the cache.
  constexpr std::size_t kCapacity = kOutputBufferBytes / 2;  // floats: as many as 16-bit samples fit
  std::shared_ptr<float[]> samples = std::make_shared_for_overwrite<float[]>(kCapacity);
  const int count =
      DecodeInto(data, length, true, reinterpret_cast<uint8_t*>(samples.get()), static_cast<int>(kCapacity));
  if (count <= 0) return 0;
  const int bytes = count * static_cast<int>(sizeof(float));
  auto* buf = new CQVDataBuf(reinterpret_cast<unsigned char*>(samples.get()), bytes,
                             std::shared_ptr<const void>(samples, samples.get()));  // reference-counted
  auto* frame = new QVAudioFrame();                                                 // handed over with one reference
  frame->data = buf;
  out = frame;
  return bytes;
}
