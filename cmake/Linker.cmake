# Programs link with LLVM's lld when the compiler can use it: a test suite or the client, with
# its debug information, links in a fifth of the CPU time GNU ld takes (the client: 8.4 s of
# user + system with ld.bfd, 2.9 s with gold, 1.6 s with lld), and a build links some fifty
# programs. KUV_LLD=OFF keeps the toolchain's default linker.
option(KUV_LLD "Link with lld when the compiler accepts -fuse-ld=lld" ON)
if(KUV_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KUV_HAVE_LLD)
  if(KUV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
    message(STATUS "Linker: lld")
  endif()
endif()
