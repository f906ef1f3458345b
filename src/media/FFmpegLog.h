#pragma once

// FFmpeg's own messages (a decoder's complaints about damaged input, up to hundreds per run of
// lossy media) go to the house log on the "ffmpeg" channel instead of FFmpeg's default of
// stderr: its errors and warnings as debug lines (the engine conceals damaged frames; the
// messages are for someone tracing a stream), its fatal messages as errors.
//
// Installs the callback once per process; every opener of an FFmpeg codec calls it first. Safe
// from any thread.
void RouteFFmpegLogToHouseLog();
