if(KUV_SANITIZE)
  string(REPLACE ";" "," _kuv_san "${KUV_SANITIZE}")
  add_compile_options(-fsanitize=${_kuv_san} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_kuv_san})
  message(STATUS "Sanitizers: ${_kuv_san}")
endif()

# libFuzzer needs coverage instrumentation on everything the fuzz targets reach.
if(KUV_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (use the asan preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kuv_sanitizer_defaults(<executable>): the address-sanitizer build's run-time defaults
# (AddressSanitizerOptions.cpp) go into every program it links.
function(kuv_sanitizer_defaults target)
  if("address" IN_LIST KUV_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/AddressSanitizerOptions.cpp)
  endif()
endfunction()
