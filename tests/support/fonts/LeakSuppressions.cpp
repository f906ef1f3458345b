// The suites that draw text go through Pango; fontconfig keeps its font list and caches for the
// life of the process (they are freed only by FcFini, which Pango never calls). The leak checker
// of the sanitizer build is told so; address errors are still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks for this name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
