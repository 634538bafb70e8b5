#pragma once
// Adds the time `work` takes to `total` and passes on what it gives.

#include <chrono>

namespace brenvoly {

template <class F>
auto timed(std::chrono::duration<double, std::milli>& total, F&& work) {
  const auto start = std::chrono::steady_clock::now();
  auto result = work();
  total += std::chrono::steady_clock::now() - start;
  return result;
}

}  // namespace brenvoly
