#include "lib/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/patience.h"

namespace brenvoly {
namespace {

using namespace std::chrono_literals;

struct Threads {
  std::thread::id before;
  std::thread::id blocking;
  std::thread::id after;
  std::string result;
};

TEST(Runtime, BlockingWorkRunsOnThePoolAndTheTaskResumesOnAWorker) {
  Runtime runtime(2, 2);
  std::promise<Threads> done;

  // Coroutine lambdas take what they use as parameters: captures would die with the lambda.
  runtime.spawn([](Runtime& runtime, std::promise<Threads>& done) -> Task<void> {
    Threads seen;
    seen.before = std::this_thread::get_id();
    seen.result = co_await runtime.run_blocking([&] {
      seen.blocking = std::this_thread::get_id();
      return std::string("ready");
    });
    seen.after = std::this_thread::get_id();
    done.set_value(seen);
  }(runtime, done));

  auto result = done.get_future();
  ASSERT_EQ(result.wait_for(patience), std::future_status::ready);
  const Threads seen = result.get();
  EXPECT_EQ(seen.result, "ready");
  EXPECT_NE(seen.before, std::this_thread::get_id());
  EXPECT_NE(seen.blocking, seen.before);
  EXPECT_NE(seen.after, seen.blocking);
}

TEST(Runtime, AnExceptionOfBlockingWorkReachesTheTask) {
  Runtime runtime(1, 1);
  std::promise<std::string> done;

  runtime.spawn([](Runtime& runtime, std::promise<std::string>& done) -> Task<void> {
    try {
      co_await runtime.run_blocking([]() -> void { throw std::runtime_error("disk gone"); });
      done.set_value("no exception");
    } catch (const std::runtime_error& error) {
      done.set_value(error.what());
    }
  }(runtime, done));

  auto result = done.get_future();
  ASSERT_EQ(result.wait_for(patience), std::future_status::ready);
  EXPECT_EQ(result.get(), "disk gone");
}

TEST(Runtime, ManyTasksWaitingOnBlockingWorkAllFinish) {
  Runtime runtime(2, 3);
  constexpr int tasks = 64;
  std::atomic<int> finished = 0;
  std::promise<void> all_done;

  for (int i = 0; i < tasks; ++i) {
    runtime.spawn([](Runtime& runtime, int i, std::atomic<int>& finished, std::promise<void>& all_done) -> Task<void> {
      const int doubled = co_await runtime.run_blocking([i] {
        std::this_thread::sleep_for(1ms);
        return i * 2;
      });
      EXPECT_EQ(doubled, i * 2);
      if (++finished == tasks) all_done.set_value();
    }(runtime, i, finished, all_done));
  }

  EXPECT_EQ(all_done.get_future().wait_for(patience), std::future_status::ready);
}

TEST(Runtime, ShutsDownWithTasksStillWaiting) {
  std::promise<void> started;
  {
    Runtime runtime(2, 1);
    runtime.spawn([](std::promise<void>& started) -> Task<void> {
      boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 1h);
      started.set_value();
      co_await timer.async_wait(boost::asio::use_awaitable);
    }(started));
    ASSERT_EQ(started.get_future().wait_for(patience), std::future_status::ready);
  }
  SUCCEED() << "the destructor returned without waiting for the timer";
}

}  // namespace
}  // namespace brenvoly
