# Warnings are errors in our own code; third-party headers come in as SYSTEM includes.
add_library(kuv_warnings INTERFACE)
target_compile_options(kuv_warnings INTERFACE -Wall -Wextra -Werror)
# clang checks lock discipline where fields and functions carry platform/Mutex.h's annotations.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(kuv_warnings INTERFACE -Wthread-safety)
endif()
# In a unity build a source file is included into its unit, and g++ then takes a class of that file
# that uses an anonymous-namespace type (a test fixture, a pimpl's helper) for a header's class that
# every includer would define differently. Each file is still in exactly one unit.
if(KUV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kuv_warnings INTERFACE -Wno-subobject-linkage)
endif()
