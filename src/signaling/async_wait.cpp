#include "signaling/async_wait.h"

#include "signaling/waiter.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace brenvoly {

namespace asio = boost::asio;

Waiter::Waiter(const asio::any_io_executor& executor) : token_(executor, 1), timer_(executor) {}

void Waiter::wake() { token_.try_send(boost::system::error_code{}); }

Task<bool> Waiter::wait(std::optional<std::chrono::steady_clock::time_point> deadline) {
  using namespace asio::experimental::awaitable_operators;
  constexpr auto as_result = asio::as_tuple(asio::use_awaitable);
  if (!deadline) {
    co_await token_.async_receive(as_result);
    co_return true;
  }
  if (std::chrono::steady_clock::now() >= *deadline) {
    // A wake already given still counts.
    co_return token_.try_receive([](boost::system::error_code) {});
  }
  timer_.expires_at(*deadline);
  const auto first = co_await (token_.async_receive(as_result) || timer_.async_wait(as_result));
  co_return first.index() == 0;
}

void WaitList::remove(Waiter& waiter) { std::erase(waiters_, &waiter); }

void WaitList::wake_all() {
  for (Waiter* waiter : waiters_) waiter->wake();
}

WaitRegistration::WaitRegistration(std::mutex& mutex, WaitList& list, Waiter& waiter)
    : mutex_(mutex), list_(list), waiter_(waiter) {
  list_.add(waiter_);
}

WaitRegistration::~WaitRegistration() {
  std::lock_guard lock(mutex_);
  list_.remove(waiter_);
}

Task<AsyncMutex::Guard> AsyncMutex::lock() {
  if (auto guard = try_lock()) co_return std::move(*guard);
  Waiter waiter(co_await asio::this_coro::executor);
  for (;;) {
    std::unique_lock lock(mutex_);
    if (!locked_) {
      locked_ = true;
      co_return Guard(this);
    }
    const WaitRegistration registration(mutex_, waiters_, waiter);
    lock.unlock();
    co_await waiter.wait();
  }
}

std::optional<AsyncMutex::Guard> AsyncMutex::try_lock() {
  std::lock_guard lock(mutex_);
  if (locked_) return std::nullopt;
  locked_ = true;
  return Guard(this);
}

void AsyncMutex::unlock() {
  std::lock_guard lock(mutex_);
  locked_ = false;
  waiters_.wake_all();
}

}  // namespace brenvoly
