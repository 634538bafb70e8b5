#pragma once
// A mutex for coroutine tasks: a task that waits for it is suspended, its worker thread
// stays free. Not recursive.

#include <memory>
#include <mutex>

#include "lib/runtime.h"

namespace brenvoly {

class AsyncMutex {
 public:
  class Guard {
   public:
    Guard(Guard&& other) noexcept;
    Guard& operator=(Guard&&) = delete;
    ~Guard();
    // True when another task held the mutex as this one asked for it.
    bool waited() const { return waited_; }

   private:
    friend class AsyncMutex;
    Guard(AsyncMutex* mutex, bool waited) : mutex_(mutex), waited_(waited) {}
    AsyncMutex* mutex_;
    bool waited_;
  };

  AsyncMutex();
  ~AsyncMutex();
  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  Task<Guard> lock();

 private:
  void unlock();

  struct Slot;
  std::mutex slot_mutex_;
  std::unique_ptr<Slot> slot_;  // made with the first locking task's executor
};

}  // namespace brenvoly
