#pragma once
// How long tests wait. A wait for something bound to happen (an answer, a frame, a window, a
// process ending) gets `patience`: far past what the slowest loaded machine takes and past the
// product's own bounds, so it runs out only when the code is wrong. ctest stops a test at 120 s.

#include <chrono>
#include <thread>

namespace brenvoly {

inline constexpr std::chrono::seconds patience{60};

// The bound a test of a time-out sets when the exchange must get as far as the silence first:
// a TLS set-up under the sanitizers on a loaded machine has taken 2.5 s.
inline constexpr std::chrono::seconds time_out_under_test{5};

// True as soon as `condition` holds; false when it still does not after `limit`.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = patience) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace brenvoly
