// The video views render through Mesa's software driver, an uninstrumented Debian library whose
// "llvmpipe-N" worker threads share the driver's mutexes and buffers with the rendering thread in
// ways the thread sanitizer cannot see, so the driver's internals show up as races. Reports whose
// accesses come from it are left out; races in our code are still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer runtime's hook.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:swrast_dri.so\n"
         "race:swrast_dri.so\n";
}
