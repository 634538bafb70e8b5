#include "platform/qt/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

namespace brenvoly {
namespace {

constexpr int handled_signals[] = {SIGTERM, SIGINT, SIGHUP};

// The write end for the handler; -1 while no instance is installed.
volatile sig_atomic_t signal_write_end = -1;

void on_termination_signal(int) {
  const int saved = errno;
  const char byte = 1;
  // Non-blocking: with the socket full, a wake-up is already pending.
  (void)!write(signal_write_end, &byte, 1);
  errno = saved;
}

void set_handler(void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : handled_signals) sigaction(signal, &action, nullptr);
}

}  // namespace

expected<std::unique_ptr<TerminationSignals>, std::string> TerminationSignals::install(std::function<void()> on_signal) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
    return unexpected(std::string("no socket for the termination signals: ") + std::strerror(errno));
  }
  std::unique_ptr<TerminationSignals> installed(new TerminationSignals(ends[0], ends[1], std::move(on_signal)));
  signal_write_end = ends[1];
  set_handler(on_termination_signal);
  return installed;
}

TerminationSignals::TerminationSignals(int read_end, int write_end, std::function<void()> on_signal)
    : read_end_(read_end),
      write_end_(write_end),
      on_signal_(std::move(on_signal)),
      notifier_(std::make_unique<QSocketNotifier>(read_end, QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain_and_handle(); });
}

TerminationSignals::~TerminationSignals() {
  set_handler(SIG_DFL);
  signal_write_end = -1;
  notifier_.reset();
  close(read_end_);
  close(write_end_);
}

void TerminationSignals::drain_and_handle() {
  char bytes[64];
  while (read(read_end_, bytes, sizeof bytes) > 0) {
  }
  on_signal_();
}

}  // namespace brenvoly
