#pragma once
// SIGTERM, SIGINT and SIGHUP end the program the orderly way instead of at once, so that a
// session's held input is released and its teardown runs. The handler itself only writes a
// byte to a socket, all that is safe there; the main thread, woken by it, runs the quit.

#include <functional>
#include <memory>
#include <string>

#include "lib/expected.h"

class QSocketNotifier;

namespace brenvoly {

class TerminationSignals {
 public:
  // Takes the three signals over from whatever handled them; `on_signal` runs on the main
  // thread for each batch of signals received. One at a time per process.
  static expected<std::unique_ptr<TerminationSignals>, std::string> install(std::function<void()> on_signal);
  // Gives the signals back to their default action.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  TerminationSignals(int read_end, int write_end, std::function<void()> on_signal);
  void drain_and_handle();

  int read_end_;
  int write_end_;
  std::function<void()> on_signal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace brenvoly
