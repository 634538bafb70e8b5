#pragma once
// The async run-time of the commands: coroutines on a few worker threads, and a separate
// pool for work that blocks (HTTP exchanges, the credential store, thread joins). Only
// code that runs tasks includes this header; the rest knows Runtime by a forward
// declaration.

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace brenvoly {

template <class T>
using Task = boost::asio::awaitable<T>;

class Runtime {
 public:
  explicit Runtime(unsigned worker_threads = default_worker_threads(), unsigned blocking_threads = 8);
  // Stops the workers, drops the tasks that have not finished and joins every thread.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs the task detached on a worker thread; nothing waits for it. A task must not let
  // an exception escape: that is a programming error and ends the process.
  void spawn(Task<void> task);

  // Runs `work` on the blocking pool and resumes the awaiting task on a worker thread
  // with its result. An exception thrown by `work` is rethrown to the awaiting task.
  template <class F>
  Task<std::invoke_result_t<F&>> run_blocking(F work) {
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
      co_await run_on_pool([&work] { work(); });
    } else {
      std::optional<Result> result;
      co_await run_on_pool([&work, &result] { result.emplace(work()); });
      co_return std::move(*result);
    }
  }

  static unsigned default_worker_threads();

 private:
  Task<void> run_on_pool(std::function<void()> work);

  struct Threads;
  std::unique_ptr<Threads> threads_;
};

}  // namespace brenvoly
