#pragma once

#include <cstdint>

// A factor on the time-out of every HTTP exchange, 1 in the product. The test runs raise it
// (CTest sets KUV_TEST_HTTP_TIMEOUT_SCALE, read once, for every test and the client processes
// the tests start), so that the short time-outs the requests carry (3 s for the room-query
// server list) do not fail an exchange with a loopback peer on a loaded or sanitized machine.
// A test of a time-out itself pins the factor to 1 with ScopedHttpTimeOutScale. Safe from any
// thread.
class HttpTimeOutScale {
 public:
  // The factor, at least 1: the environment's value until set() is called.
  static double factor();
  static void set(double factor);
  // `ms` times the factor, at least 1 ms.
  static int64_t scaled(int64_t ms);
};

// Holds the factor at a value for the scope of a test and puts the previous one back.
class ScopedHttpTimeOutScale {
 public:
  explicit ScopedHttpTimeOutScale(double factor) : previous_(HttpTimeOutScale::factor()) {
    HttpTimeOutScale::set(factor);
  }
  ~ScopedHttpTimeOutScale() { HttpTimeOutScale::set(previous_); }
  ScopedHttpTimeOutScale(const ScopedHttpTimeOutScale&) = delete;
  ScopedHttpTimeOutScale& operator=(const ScopedHttpTimeOutScale&) = delete;

 private:
  double previous_;
};
