# stb_image_write encodes pictures (JPEG, PNG) for the image helpers.
# OpenSSL's libcrypto for AES and MD5; iconv comes with glibc. The JSON forward
# declarations appear in the text helpers' header, so users need its include path.
set(KUV_FOUNDATION_PRIVATE_DEPS deps::ssl deps::stb)
set(KUV_FOUNDATION_DEPS deps::json)
# minizip unpacks downloaded archives (gift animations, page bundles).
list(APPEND KUV_FOUNDATION_PRIVATE_DEPS deps::minizip)
