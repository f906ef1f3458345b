#pragma once

#include <functional>

// A PCM output as the audio output graph sees it on Linux, where the phone's audio unit
// graph does not exist: the device asks its pull callback for N frames at a time, on its own
// schedule, in the format it was opened with.
struct AudioFormat {
  int sampleRate = 48000;
  int channels = 2;
  int bytesPerSample = 2;  // 2: signed 16-bit, 4: 32-bit float
  bool interleaved = true;

  int BufferCount() const { return interleaved ? 1 : channels; }
  int BytesPerFrame() const { return bytesPerSample * channels; }
};

class AudioDevice {
 public:
  // Fills `frames` frames into `buffers`: one buffer of frames x channels samples when
  // interleaved, else one buffer of `frames` samples per channel.
  using PullCallback = std::function<void(void* const* buffers, int bufferCount, unsigned frames)>;

  virtual ~AudioDevice() = default;
  // Takes the format and the callback; false for a format the device cannot play.
  virtual bool Open(const AudioFormat& format, PullCallback pull) = 0;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  virtual void Close() = 0;
  virtual const AudioFormat& Format() const = 0;

 protected:
  static bool Supported(const AudioFormat& f) {
    return f.sampleRate >= 8000 && f.sampleRate <= 192000 && f.channels >= 1 && f.channels <= 8 &&
           (f.bytesPerSample == 2 || f.bytesPerSample == 4);
  }
};
