// Fontconfig keeps its font list and caches for the life of the process (they are freed only by
// FcFini, which Pango never calls); the leak checker of the sanitizer build is told so.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's own hook name
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
