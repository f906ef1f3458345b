# Compiles go through ccache when it is installed. Its cache stays in the user's cache folder
# (ccache's default: ${XDG_CACHE_HOME:-$HOME/.cache}/ccache), so every build folder and every
# later run on the same machine reuse it. Paths are hashed relative to the source tree and without
# the build folder, so another clone or worktree of the repository hits the same entries (its
# debug information may then name the folder of the clone that filled the entry). The sloppiness
# lets precompiled headers be cached, should a target use them.
option(KUV_CCACHE "Compile through ccache when it is installed" ON)
find_program(KUV_CCACHE_PROGRAM ccache)
find_program(KUV_ENV_PROGRAM env)
if(KUV_CCACHE AND KUV_CCACHE_PROGRAM AND KUV_ENV_PROGRAM)
  set(_launcher ${KUV_ENV_PROGRAM} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KUV_CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  message(STATUS "Compiler cache: ${KUV_CCACHE_PROGRAM}")
endif()
