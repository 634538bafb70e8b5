#pragma once
// What one signalling session's running pump shares with the rest of the back end, none of it
// bound to the run-time (see async_wait.h):
// - the outbound queue (capacity 64): the relay send puts messages in, the pump takes them;
// - the one-shot stop signal;
// - the binding the pump keeps current: the granted permissions, narrowed by the service's
//   permission updates, and whether the pump has ended;
// - the inbound queue of received messages (capacity 128, the oldest dropped), shared with
//   SignalingState.
// `OutboundSender` and `StopSender` are the two sending ends that ActiveSignaling owns;
// dropping them closes the queue from the sending side and stops the pump.

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/runtime.h"
#include "signaling/async_wait.h"
#include "signaling/signaling_message.h"

namespace brenvoly {

inline constexpr std::size_t outbound_queue_capacity = 64;
inline constexpr std::size_t inbound_queue_capacity = 128;

class SignalingLink;

// Received messages that the front end has not fetched yet. Its lock is held only for one
// insertion, removal or clearing, never across a wait, so it is a plain mutex.
class InboundSignalQueue {
 public:
  // Drops the oldest message first when 128 are queued.
  void push(SignalingMessage message);
  // As push, unless `sender`'s session was stopped; false then. The check and the insertion are
  // one step against clear(), so a message of a stopped session never outlives the clear that
  // follows the stop and never reaches the next session.
  bool push_from(const SignalingLink& sender, SignalingMessage message);
  // The oldest message, if any.
  std::optional<SignalingMessage> pop();
  void clear();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::deque<SignalingMessage> messages_;
};

// A new, empty inbound queue, shared by reference count between the state and the pumps.
std::shared_ptr<InboundSignalQueue> new_inbound_signal_queue();

class SignalingLink {
 public:
  // Told of each permission the service withdraws, once it no longer counts as granted.
  using PermissionWithdrawn = std::function<void(std::string_view permission)>;

  explicit SignalingLink(std::vector<std::string> granted_permissions, PermissionWithdrawn withdrawn = {});
  SignalingLink(const SignalingLink&) = delete;
  SignalingLink& operator=(const SignalingLink&) = delete;

  // ---- the sending side ----
  enum class SendOutcome { queued, closed, timed_out };
  // Queues the message, waiting at most `room_wait` for room while 64 are queued; closed when
  // the pump has ended (before or during the wait).
  Task<SendOutcome> send(SignalingMessage message, std::chrono::milliseconds room_wait);
  void close_sending_side();
  void request_stop();

  // ---- the binding ----
  std::vector<std::string> granted_permissions() const;
  // Keeps only the granted permissions that `allowed` also names; never adds one.
  void narrow_permissions(const std::vector<std::string>& allowed);
  bool pump_ended() const;

  // ---- the pump's side ----
  struct Readiness {
    bool outbound = false;  // a message is queued
    bool stop = false;      // the stop signal fired or its sender was dropped
    bool socket_ended = false;
  };
  Readiness readiness() const;
  std::optional<SignalingMessage> take_outbound();
  bool stop_requested() const;
  // Waits until something is ready or the deadline passes.
  Task<void> wait_for_pump_event(std::chrono::steady_clock::time_point deadline);
  // The socket's reading side has ended (or was ended by the pump); wakes the pump.
  void mark_socket_ended();
  Task<void> wait_for_socket_end();
  // The pump's receiving end is gone: nothing more can be queued and waiting sends fail;
  // what is still queued is dropped.
  void mark_pump_ended();

 private:
  bool any_ready() const;  // mutex_ held

  mutable std::mutex mutex_;
  std::deque<SignalingMessage> outbound_;
  bool sending_closed_ = false;
  bool stop_requested_ = false;
  bool socket_ended_ = false;
  bool pump_ended_ = false;
  std::vector<std::string> granted_permissions_;
  const PermissionWithdrawn withdrawn_;
  WaitList pump_waiters_;
  WaitList room_waiters_;
};

// The sending end of the outbound queue.
class OutboundSender {
 public:
  explicit OutboundSender(std::shared_ptr<SignalingLink> link) : link_(std::move(link)) {}
  OutboundSender(OutboundSender&&) noexcept = default;
  OutboundSender& operator=(OutboundSender&& other) noexcept;
  ~OutboundSender();

  Task<SignalingLink::SendOutcome> send(SignalingMessage message, std::chrono::milliseconds room_wait) const {
    return link_->send(std::move(message), room_wait);
  }
  SignalingLink& link() const { return *link_; }

 private:
  std::shared_ptr<SignalingLink> link_;
};

// The sending end of the one-shot stop signal: fired explicitly, or by being dropped.
class StopSender {
 public:
  explicit StopSender(std::shared_ptr<SignalingLink> link) : link_(std::move(link)) {}
  StopSender(StopSender&&) noexcept = default;
  StopSender& operator=(StopSender&& other) noexcept;
  ~StopSender();

  void fire() const;

 private:
  std::shared_ptr<SignalingLink> link_;
};

}  // namespace brenvoly
