#pragma once
// Runs a task on the app's run-time and waits for its result on the test's thread.

#include <chrono>
#include <future>
#include <stdexcept>
#include <utility>

#include "lib/app_handle.h"
#include "lib/runtime.h"
#include "support/patience.h"

namespace brenvoly {

template <class T>
T run_task(AppHandle& app, Task<T> task) {
  std::promise<T> promise;
  auto future = promise.get_future();
  app.runtime().spawn([](Task<T> inner, std::promise<T>& result) -> Task<void> {
    result.set_value(co_await std::move(inner));
  }(std::move(task), promise));
  if (future.wait_for(patience) != std::future_status::ready) throw std::runtime_error("the task did not finish");
  return future.get();
}

inline void run_task(AppHandle& app, Task<void> task) {
  std::promise<void> promise;
  auto future = promise.get_future();
  app.runtime().spawn([](Task<void> inner, std::promise<void>& done) -> Task<void> {
    co_await std::move(inner);
    done.set_value();
  }(std::move(task), promise));
  if (future.wait_for(patience) != std::future_status::ready) throw std::runtime_error("the task did not finish");
}

}  // namespace brenvoly
