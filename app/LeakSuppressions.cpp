// The client draws text through Pango; fontconfig keeps its font list and caches for the life of
// the process (they are freed only by FcFini, which Pango never calls). The leak checker of the
// sanitizer build is told so; the hook means nothing to a build without it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer runtime's hook.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
