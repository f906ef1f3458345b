# Every outside library comes from Debian. Each is wrapped in a deps:: target so that
# subsystems state what they use and nothing else leaks into their include path.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavutil libavformat libswresample libswscale)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(deps_asio INTERFACE)
target_include_directories(deps_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(deps_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(deps_asio INTERFACE Threads::Threads)
# g++ warns that the thread sanitizer does not model asio's memory fences; the locks around
# them still order the handlers, so the warning must not fail the build.
if(KUV_SANITIZE MATCHES "thread")
  target_compile_options(deps_asio INTERFACE -Wno-tsan)
endif()
add_library(deps::asio ALIAS deps_asio)

add_library(deps::ssl ALIAS OpenSSL::Crypto)
add_library(deps::sqlite ALIAS SQLite::SQLite3)
add_library(deps::curl ALIAS CURL::libcurl)
add_library(deps::zlib ALIAS ZLIB::ZLIB)
add_library(deps::json ALIAS nlohmann_json::nlohmann_json)
add_library(deps::ffmpeg ALIAS PkgConfig::FFMPEG)
add_library(deps::minizip ALIAS PkgConfig::MINIZIP)
add_library(deps::pangocairo ALIAS PkgConfig::PANGOCAIRO)
add_library(deps::stb ALIAS PkgConfig::STB)
add_library(deps::egl ALIAS PkgConfig::EGL)
add_library(deps::gles ALIAS PkgConfig::GLES)
add_library(deps::httplib ALIAS PkgConfig::HTTPLIB)
add_library(deps::sdl2 ALIAS PkgConfig::SDL2)

# Python with the cryptography module, used by tests as an independent oracle.
set(KUV_PYTHON /usr/bin/python3 CACHE FILEPATH "Python interpreter that has python3-cryptography")
