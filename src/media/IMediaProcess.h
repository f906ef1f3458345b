#pragma once

class QVMovieFrame;

// Receives every decoded frame of a receive channel while its play state is on, on the
// pulling render thread. The frame belongs to the caller; a hook that keeps it retains it.
class IMediaProcess {
 public:
  virtual ~IMediaProcess() = default;
  virtual void OnReadMediaData(long long endpointId, unsigned char device, const QVMovieFrame* frame,
                               unsigned int length, int reserved, unsigned int* reservedOut) = 0;
};
