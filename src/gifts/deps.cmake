# libxml2 reads the puzzle animations' shape files (a streaming reader, no network, no entities).
set(KUV_GIFTS_PRIVATE_DEPS deps::xml2)
