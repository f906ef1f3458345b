// Defaults for every program of the address-sanitizer build; ASAN_OPTIONS still overrides them.
//
// intercept_tls_get_addr=0: clang-14's runtime, on the __tls_get_addr it intercepts, takes a
// dynamic TLS block whose start lies 16 bytes into a page for one with the header glibc dropped in
// 2.25, and reads the two words before it as the block's bounds. Where an allocation lands there
// by chance, the leak checker's tracer faults at exit ("Tracer caught signal 11") after every test
// passed. Without the interception the checker still scans each thread's static TLS.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is the sanitizer runtime's hook.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
