# Plain POSIX sockets and threads; the cipher and trace come from foundation.
set(KUV_MEDIA_PRIVATE_DEPS Threads::Threads)
