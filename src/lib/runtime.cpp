#include "lib/runtime.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <thread>
#include <vector>

namespace brenvoly {

namespace asio = boost::asio;

struct Runtime::Threads {
  explicit Threads(unsigned blocking_threads) : blocking(blocking_threads) {}

  asio::io_context workers_context;
  asio::executor_work_guard<asio::io_context::executor_type> keep_running = asio::make_work_guard(workers_context);
  std::vector<std::thread> workers;
  asio::thread_pool blocking;
};

Runtime::Runtime(unsigned worker_threads, unsigned blocking_threads)
    : threads_(std::make_unique<Threads>(std::max(blocking_threads, 1u))) {
  for (unsigned i = 0; i < std::max(worker_threads, 1u); ++i) {
    threads_->workers.emplace_back([context = &threads_->workers_context] { context->run(); });
  }
}

Runtime::~Runtime() {
  threads_->keep_running.reset();
  threads_->workers_context.stop();
  for (std::thread& worker : threads_->workers) worker.join();
  threads_->blocking.stop();
  threads_->blocking.join();
}

unsigned Runtime::default_worker_threads() { return std::clamp(std::thread::hardware_concurrency(), 2u, 4u); }

void Runtime::spawn(Task<void> task) {
  asio::co_spawn(threads_->workers_context, std::move(task), [](const std::exception_ptr& failure) {
    if (failure) std::rethrow_exception(failure);
  });
}

Task<void> Runtime::run_on_pool(std::function<void()> work) {
  // The completion resumes this task on its own executor, a worker thread.
  co_await asio::co_spawn(
      threads_->blocking,
      [work = std::move(work)]() -> Task<void> {
        work();
        co_return;
      },
      asio::use_awaitable);
}

}  // namespace brenvoly
