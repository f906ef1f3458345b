// Two uninstrumented Debian libraries hand data between their own threads in ways the thread
// sanitizer cannot see, so their internals show up as races:
// - The video area and the rolling news measure text through Pango, whose first use starts
//   fontconfig's initialisation on a thread of its own ("[pango] FcInit") that hands the font
//   cache to the main thread.
// - The engine's video views render through Mesa's software driver, whose "llvmpipe-N" worker
//   threads share the driver's mutexes and buffers with the rendering thread.
// Reports whose accesses come from them are left out; races in our code are still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer runtime's hook.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so.1\n"
         "race:libfontconfig.so.1\n"
         "called_from_lib:swrast_dri.so\n"
         "race:swrast_dri.so\n";
}
