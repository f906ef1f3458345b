/*
 * Turns a sound file into samples with FFmpeg: the demuxer reads packets, the decoder makes frames
 * from those of one audio stream, and Converter resamples each frame onto the end of a single
 * buffer. Decoder and resampler may both hold samples back, so after the last packet the decoder
 * is emptied first and the resampler second. Passing the length limit stops the work early and
 * refuses the whole file.
 */
#include "platform/ui/sound/DecodedSound.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace platform::ui {

namespace {

struct FormatClose {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// Converts decoded frames to the kit's format and appends them, up to the length limit.
class Converter {
 public:
  explicit Converter(DecodedSound& out) : out_(out) {}

  // Must succeed before append is called; answers an empty string on success, otherwise the
  // reason.
  std::string open(const AVCodecContext& codec) {
    AVChannelLayout in{};
    // Without a known layout the channel count decides: 2 channels become stereo, and a count of 0
    // is taken as mono.
    if (codec.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec.ch_layout.nb_channels <= 0) {
      av_channel_layout_default(&in, codec.ch_layout.nb_channels > 0 ? codec.ch_layout.nb_channels : 1);
    } else if (av_channel_layout_copy(&in, &codec.ch_layout) < 0) {
      return "channel layout not readable";
    }
    AVChannelLayout stereo{};
    av_channel_layout_default(&stereo, DecodedSound::kChannels);
    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, DecodedSound::kSampleRate, &in,
                                       codec.sample_fmt, codec.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&stereo);
    swr_.reset(raw);
    if (rc < 0 || !swr_ || swr_init(swr_.get()) < 0) return "no converter for the stream's format";
    return {};
  }

  // `frame` null drains what the converter still holds. False once the limit is passed.
  bool append(const AVFrame* frame) {
    const int inSamples = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples still held from earlier calls. The buffer grows by it
    // and is then cut to what really came: with room 1200 and got 1152, it grows by 2400 values
    // and keeps 2304.
    const int room = swr_get_out_samples(swr_.get(), inSamples);
    if (room <= 0) return true;
    const std::size_t before = out_.samples.size();
    out_.samples.resize(before + std::size_t(room) * DecodedSound::kChannels);
    // Taken after the resize, which may move the buffer.
    auto* dst = reinterpret_cast<uint8_t*>(out_.samples.data() + before);
    const int got = swr_convert(swr_.get(), &dst, room,
                                frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
    out_.samples.resize(before + std::size_t(got > 0 ? got : 0) * DecodedSound::kChannels);
    // Exactly 300 s (13,230,000 frames) still passes; one frame more does not.
    return out_.seconds() <= DecodedSound::kMaxSeconds;
  }

 private:
  DecodedSound& out_;
  std::unique_ptr<SwrContext, SwrFree> swr_;
};

}  // namespace

SoundDecodeResult decodeSoundFile(const std::filesystem::path& path) {
  auto fail = [&](const std::string& why) { return SoundDecodeResult{nullptr, path.filename().string() + ": " + why}; };

  // Only local files: a path must never make FFmpeg open a network stream.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  AVFormatContext* rawFormat = nullptr;
  // The prefix keeps a colon in the path from being read as the end of a protocol name.
  const std::string url = "file:" + path.string();
  const int opened = avformat_open_input(&rawFormat, url.c_str(), nullptr, &options);
  av_dict_free(&options);  // what the demuxer did not take
  if (opened < 0) return fail("cannot be opened");
  // Owned only from here: a failed open has already freed the context.
  std::unique_ptr<AVFormatContext, FormatClose> format(rawFormat);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return fail("no stream information");
  const AVCodec* decoder = nullptr;
  // With several audio streams FFmpeg chooses by its own ranking and also gives the matching
  // decoder.
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return fail("no audio stream");

  std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(codec.get(), decoder, nullptr) < 0) {
    return fail("decoder does not open");
  }

  auto sound = std::make_shared<DecodedSound>();
  sound->name = path.filename().string();
  Converter converter(*sound);
  if (auto why = converter.open(*codec); !why.empty()) return fail(why);

  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!packet || !frame) return fail("out of memory");
  bool withinLimit = true;
  auto drainDecoder = [&]() {
    while (withinLimit && avcodec_receive_frame(codec.get(), frame.get()) == 0) {
      withinLimit = converter.append(frame.get());
      av_frame_unref(frame.get());
    }
  };
  // A read error ends the loop as the end of the file does, keeping what was decoded so far.
  // Packets of other streams, and those the decoder refuses, are skipped.
  while (withinLimit && av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) == 0) drainDecoder();
    av_packet_unref(packet.get());
  }
  if (withinLimit) {
    // A null packet tells the decoder that no more input comes, so it gives out its delayed
    // frames.
    avcodec_send_packet(codec.get(), nullptr);
    drainDecoder();
  }
  // Last, because the frames drained above also pass through the resampler.
  if (withinLimit) withinLimit = converter.append(nullptr);
  if (!withinLimit) return fail("longer than " + std::to_string(int(DecodedSound::kMaxSeconds)) + " s");
  if (sound->frames() == 0) return fail("no audio decoded");
  return {std::move(sound), {}};
}

}  // namespace platform::ui
