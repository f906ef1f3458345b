// The loopback HTTP service runs on Debian's prebuilt cpp-httplib, which the thread
// sanitizer cannot see into: its own worker hand-offs show up as races inside the
// library. Reports whose accesses come from that library are left out; races in our
// code are still reported.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so.0.11\n"
         "race:libcpp-httplib.so.0.11\n";
}
