#pragma once
// Waiting inside a task for something another thread does, without blocking the thread.
//
// A managed state outlives the run-time's io_context, so it must never own anything bound to
// that context (a timer, a channel, a stored completion handler): destroying such an object
// after its context is gone is undefined. Here the state keeps only a plain mutex and a list
// of pointers; each waiting task owns its `Waiter` (bound to the task's own executor) in its
// coroutine frame, and takes it out of the list, under the list's mutex, before the frame
// goes away. When the run-time shuts down mid-wait, the frame is destroyed with the context
// and the registration removes itself.

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "lib/runtime.h"

namespace brenvoly {

class Waiter;  // signaling/waiter.h

// The waiters of one condition. Every member is called with the owner's mutex held.
class WaitList {
 public:
  void add(Waiter& waiter) { waiters_.push_back(&waiter); }
  void remove(Waiter& waiter);
  void wake_all();

 private:
  std::vector<Waiter*> waiters_;
};

// Puts the waiter in the list (the caller holds `mutex`) and takes it out again, taking
// `mutex` itself, when the registration goes away.
class WaitRegistration {
 public:
  WaitRegistration(std::mutex& mutex, WaitList& list, Waiter& waiter);
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;
  ~WaitRegistration();

 private:
  std::mutex& mutex_;
  WaitList& list_;
  Waiter& waiter_;
};

// A mutex for tasks: a task that waits for it is suspended and its thread stays free. Not
// recursive. Waiters are woken together when it is released and take it in the order their
// threads get to it.
class AsyncMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard() {
      if (mutex_ != nullptr) mutex_->unlock();
    }

   private:
    friend class AsyncMutex;
    explicit Guard(AsyncMutex* mutex) : mutex_(mutex) {}
    AsyncMutex* mutex_;
  };

  AsyncMutex() = default;
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  Task<Guard> lock();
  // None when another holder has it.
  std::optional<Guard> try_lock();

 private:
  void unlock();

  std::mutex mutex_;
  bool locked_ = false;  // guarded by mutex_
  WaitList waiters_;     // guarded by mutex_
};

}  // namespace brenvoly
