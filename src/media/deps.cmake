# Plain POSIX sockets and threads; the cipher and trace come from foundation.
set(KUV_MEDIA_PRIVATE_DEPS Threads::Threads)
# FFmpeg is public so that tests and benchmarks can compare with plain libavcodec;
# its headers stay in the .cpp files of this library.
list(APPEND KUV_MEDIA_DEPS deps::ffmpeg)
# SDL2 plays audio for a person (SdlAudioDevice); its headers stay in that .cpp.
list(APPEND KUV_MEDIA_PRIVATE_DEPS deps::sdl2)
# The video views draw through GLES2 on a surfaceless EGL context; headers stay in the .cpp.
list(APPEND KUV_MEDIA_PRIVATE_DEPS deps::egl deps::gles)
