#include "lib/async_mutex.h"

#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace brenvoly {

// A channel with room for one token: holding the mutex is having put the token in.
struct AsyncMutex::Slot {
  explicit Slot(const boost::asio::any_io_executor& executor) : channel(executor, 1) {}
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> channel;
};

AsyncMutex::AsyncMutex() = default;
AsyncMutex::~AsyncMutex() = default;

Task<AsyncMutex::Guard> AsyncMutex::lock() {
  Slot* slot = nullptr;
  {
    const auto executor = co_await boost::asio::this_coro::executor;
    std::lock_guard lock(slot_mutex_);
    if (!slot_) slot_ = std::make_unique<Slot>(executor);
    slot = slot_.get();
  }
  if (slot->channel.try_send(boost::system::error_code{})) co_return Guard(this, false);
  co_await slot->channel.async_send(boost::system::error_code{}, boost::asio::use_awaitable);
  co_return Guard(this, true);
}

void AsyncMutex::unlock() {
  std::lock_guard lock(slot_mutex_);
  slot_->channel.try_receive([](boost::system::error_code) {});
}

AsyncMutex::Guard::Guard(Guard&& other) noexcept : mutex_(other.mutex_), waited_(other.waited_) {
  other.mutex_ = nullptr;
}

AsyncMutex::Guard::~Guard() {
  if (mutex_ != nullptr) mutex_->unlock();
}

}  // namespace brenvoly
