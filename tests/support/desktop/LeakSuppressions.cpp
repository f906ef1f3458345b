// GTK, WebKit and the libraries under them keep process-wide state until exit (type system,
// fonts, JavaScriptCore's heap, the accessibility bus) and free none of it; the stacks the leak
// checker records there end inside those libraries (they have no frame pointers). The leak
// checker of the sanitizer build is told so; address errors are still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime looks for this name.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n"
         "leak:libwebkit2gtk-4.1.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libdbus-1.so\n";
}
