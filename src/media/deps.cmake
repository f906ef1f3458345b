# Plain POSIX sockets and threads; the cipher and trace come from foundation.
set(KUV_MEDIA_PRIVATE_DEPS Threads::Threads)
# FFmpeg is public so that tests and benchmarks can compare with plain libavcodec;
# its headers stay in the .cpp files of this library.
list(APPEND KUV_MEDIA_DEPS deps::ffmpeg)
