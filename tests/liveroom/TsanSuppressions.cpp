// The video area and the rolling news measure text through Pango, whose first use starts
// fontconfig's initialisation on a thread of its own ("[pango] FcInit"); Debian's prebuilt
// fontconfig is not instrumented, so its hand-off of the font cache to the main thread shows up
// as races inside the library. Reports whose accesses come from it are left out; races in our
// code are still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer runtime's hook.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so.1\n"
         "race:libfontconfig.so.1\n";
}
