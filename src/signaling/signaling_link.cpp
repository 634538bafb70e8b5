#include "signaling/signaling_link.h"

#include <algorithm>
#include <boost/asio/this_coro.hpp>
#include <iterator>

#include "signaling/waiter.h"

namespace brenvoly {

void InboundSignalQueue::push(SignalingMessage message) {
  std::lock_guard lock(mutex_);
  if (messages_.size() >= inbound_queue_capacity) messages_.pop_front();
  messages_.push_back(std::move(message));
}

bool InboundSignalQueue::push_from(const SignalingLink& sender, SignalingMessage message) {
  std::lock_guard lock(mutex_);
  if (sender.stop_requested()) return false;
  if (messages_.size() >= inbound_queue_capacity) messages_.pop_front();
  messages_.push_back(std::move(message));
  return true;
}

std::optional<SignalingMessage> InboundSignalQueue::pop() {
  std::lock_guard lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  SignalingMessage message = std::move(messages_.front());
  messages_.pop_front();
  return message;
}

void InboundSignalQueue::clear() {
  std::deque<SignalingMessage> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(messages_);
}

std::size_t InboundSignalQueue::size() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

std::shared_ptr<InboundSignalQueue> new_inbound_signal_queue() { return std::make_shared<InboundSignalQueue>(); }

SignalingLink::SignalingLink(std::vector<std::string> granted_permissions, PermissionWithdrawn withdrawn)
    : granted_permissions_(std::move(granted_permissions)), withdrawn_(std::move(withdrawn)) {}

Task<SignalingLink::SendOutcome> SignalingLink::send(SignalingMessage message, std::chrono::milliseconds room_wait) {
  const auto deadline = std::chrono::steady_clock::now() + room_wait;
  std::optional<Waiter> waiter;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (pump_ended_ || sending_closed_) co_return SendOutcome::closed;
      if (outbound_.size() < outbound_queue_capacity) {
        outbound_.push_back(std::move(message));
        pump_waiters_.wake_all();
        co_return SendOutcome::queued;
      }
      if (std::chrono::steady_clock::now() >= deadline) co_return SendOutcome::timed_out;
      if (waiter) {
        const WaitRegistration registration(mutex_, room_waiters_, *waiter);
        lock.unlock();
        co_await waiter->wait(deadline);
        continue;
      }
    }
    // Only a send that finds the queue full pays for a waiter; the check runs again with it.
    waiter.emplace(co_await boost::asio::this_coro::executor);
  }
}

void SignalingLink::close_sending_side() {
  std::lock_guard lock(mutex_);
  sending_closed_ = true;
  pump_waiters_.wake_all();
}

void SignalingLink::request_stop() {
  std::lock_guard lock(mutex_);
  stop_requested_ = true;
  pump_waiters_.wake_all();
}

std::vector<std::string> SignalingLink::granted_permissions() const {
  std::lock_guard lock(mutex_);
  return granted_permissions_;
}

void SignalingLink::narrow_permissions(const std::vector<std::string>& allowed) {
  std::vector<std::string> withdrawn;
  {
    std::lock_guard lock(mutex_);
    // The kept ones stay in their order: the snapshot shows them so.
    const auto gone = std::ranges::stable_partition(granted_permissions_, [&](const std::string& permission) {
      return std::ranges::find(allowed, permission) != allowed.end();
    });
    withdrawn.assign(std::make_move_iterator(gone.begin()), std::make_move_iterator(gone.end()));
    granted_permissions_.erase(gone.begin(), gone.end());
  }
  // Outside the lock: what a permission allowed may take locks of its own to stop.
  if (withdrawn_) {
    for (const std::string& permission : withdrawn) withdrawn_(permission);
  }
}

bool SignalingLink::pump_ended() const {
  std::lock_guard lock(mutex_);
  return pump_ended_;
}

bool SignalingLink::any_ready() const { return !outbound_.empty() || stop_requested_ || socket_ended_; }

SignalingLink::Readiness SignalingLink::readiness() const {
  std::lock_guard lock(mutex_);
  return {!outbound_.empty(), stop_requested_, socket_ended_};
}

std::optional<SignalingMessage> SignalingLink::take_outbound() {
  std::lock_guard lock(mutex_);
  if (outbound_.empty()) return std::nullopt;
  SignalingMessage message = std::move(outbound_.front());
  outbound_.pop_front();
  room_waiters_.wake_all();
  return message;
}

bool SignalingLink::stop_requested() const {
  std::lock_guard lock(mutex_);
  return stop_requested_;
}

Task<void> SignalingLink::wait_for_pump_event(std::chrono::steady_clock::time_point deadline) {
  Waiter waiter(co_await boost::asio::this_coro::executor);
  std::unique_lock lock(mutex_);
  if (any_ready()) co_return;
  const WaitRegistration registration(mutex_, pump_waiters_, waiter);
  lock.unlock();
  co_await waiter.wait(deadline);
}

void SignalingLink::mark_socket_ended() {
  std::lock_guard lock(mutex_);
  socket_ended_ = true;
  pump_waiters_.wake_all();
}

Task<void> SignalingLink::wait_for_socket_end() {
  Waiter waiter(co_await boost::asio::this_coro::executor);
  for (;;) {
    std::unique_lock lock(mutex_);
    if (socket_ended_) co_return;
    const WaitRegistration registration(mutex_, pump_waiters_, waiter);
    lock.unlock();
    co_await waiter.wait();
  }
}

void SignalingLink::mark_pump_ended() {
  std::deque<SignalingMessage> dropped;
  std::lock_guard lock(mutex_);
  pump_ended_ = true;
  dropped.swap(outbound_);
  room_waiters_.wake_all();
}

OutboundSender& OutboundSender::operator=(OutboundSender&& other) noexcept {
  if (this != &other) {
    if (link_) link_->close_sending_side();
    link_ = std::move(other.link_);
  }
  return *this;
}

OutboundSender::~OutboundSender() {
  if (link_) link_->close_sending_side();
}

StopSender& StopSender::operator=(StopSender&& other) noexcept {
  if (this != &other) {
    fire();
    link_ = std::move(other.link_);
  }
  return *this;
}

StopSender::~StopSender() { fire(); }

void StopSender::fire() const {
  if (link_) link_->request_stop();
}

}  // namespace brenvoly
