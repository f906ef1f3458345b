# Warnings are errors in our own code; third-party headers come in as SYSTEM includes.
add_library(kuv_warnings INTERFACE)
target_compile_options(kuv_warnings INTERFACE -Wall -Wextra -Werror)
# clang checks lock discipline where fields and functions carry platform/Mutex.h's annotations.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(kuv_warnings INTERFACE -Wthread-safety)
endif()
