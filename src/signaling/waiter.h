#pragma once
// One task's wait for a wake from another thread, with an optional deadline. Lives in the
// waiting task's frame, bound to its executor (see async_wait.h).

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <optional>

#include "lib/runtime.h"

namespace brenvoly {

class Waiter {
 public:
  explicit Waiter(const boost::asio::any_io_executor& executor);
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // Thread-safe. A wake that comes before the wait is kept, so none is lost.
  void wake();
  // True when woken, false when the deadline passed first. A true may be spurious: callers
  // check their condition again.
  Task<bool> wait(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

 private:
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> token_;
  boost::asio::steady_timer timer_;
};

}  // namespace brenvoly
