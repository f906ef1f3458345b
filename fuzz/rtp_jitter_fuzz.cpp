// Feeds arbitrary packets to a speaker's audio and video receive channels through the RTP
// stack, with time moving as the input says: ordering, gaps, frame assembly with bad packet
// counts, loss lists, stored-packet lookups and decoding of whatever gets assembled.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "media/CAudioRenderDevice.h"
#include "media/CBaseThread.h"
#include "media/CRtpStackV2.h"
#include "media/CVideoRenderDevice.h"
#include "media/IEngineClock.h"

namespace {

constexpr unsigned kAudio = 1;
constexpr unsigned kVideo = 2;

// Time moves only when the input says so; the device threads never wake, so every pull
// happens here, in input order.
class FuzzClock : public IEngineClock {
 public:
  int64_t Now() override { return now_; }
  void Sleep(unsigned) override {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [] { return false; });
  }
  void Advance(int64_t ms) { now_ += ms; }

 private:
  std::atomic<int64_t> now_{1'700'000'000'000};
  std::mutex mutex_;
  std::condition_variable cond_;
};

struct Rig {
  FuzzClock clock;
  CRtpStackV2* stack = nullptr;
  Rig() {
    CBaseThread::SetClock(&clock);
    CreateRtpStackV2(nullptr, &stack);
    stack->Open();
  }
};

Rig& TheRig() {
  // Kept for the whole process on purpose: its device threads sleep on its clock forever.
  static Rig& rig = *std::make_unique<Rig>().release();
  return rig;
}

CChannelConfig Config(unsigned char device) {
  CChannelConfig c;
  c.device = device;
  c.jitterDelay = 120;
  c.maxJitterDelay = 480;
  if (device == 0) {
    c.codecId = CChannelConfig::kCodecAAC;
    c.sampleRate = 48000;
    c.channels = 2;
    c.bitsPerSample = 16;
  } else {
    c.codecId = CChannelConfig::kCodecH264;
    c.width = 176;
    c.height = 144;
    c.colorSpace = 24;
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Rig& rig = TheRig();
  CRtpStackV2& s = *rig.stack;
  s.AddEndpoint(1);
  CChannelConfig a = Config(0), v = Config(1);
  s.CreateRecvChannel(1, 0, kAudio, &a);
  s.CreateRecvChannel(1, 1, kVideo, &v);
  auto* video = static_cast<CVideoRenderDevice*>(s.Stack().PlayDevice(1));
  auto* audio = static_cast<CAudioRenderDevice*>(s.Stack().PlayDevice(0));

  // Records: op byte, then for a packet a length byte and that many bytes.
  size_t i = 0;
  unsigned short seqs[128], ages[128];
  while (i < size) {
    const uint8_t op = data[i++];
    switch (op % 4) {
      case 0: {  // a packet; its SSRC is forced to one of the two channels
        if (i >= size) break;
        size_t n = data[i++] + 12u;
        if (i + n > size) n = size - i;
        std::vector<char> d(data + i, data + i + n);
        i += n;
        if (d.size() >= 12) {
          d[8] = static_cast<char>((op & 4) ? kVideo : kAudio);
          d[9] = d[10] = d[11] = 0;
        }
        s.InsertRtpFrame(d.data(), static_cast<int>(d.size()));
        break;
      }
      case 1:  // time passes; both devices pull
        rig.clock.Advance((op >> 2) * 8);
        video->PullOnce();
        audio->MixOnce();
        break;
      case 2:
        s.CheckPackLost((op & 4) ? kVideo : kAudio, seqs, ages, 128, 180, 300);
        break;
      case 3: {
        char out[1600];
        int length = (op & 8) ? 40 : static_cast<int>(sizeof out);
        s.GetLostFrame((op & 4) ? kVideo : kAudio, static_cast<unsigned short>(op << 4), out, length);
        break;
      }
    }
  }
  s.RemoveEndPoint(1);
  return 0;
}
