#pragma once
// A window event as the core sees it: which window, what happened, and the handler's answer
// (keep the window open, or close it). The shell translates its own events into this.

#include <string>
#include <utility>

namespace brenvoly {

// page_lost: the window's page is gone (its renderer ended, or it started loading anew) and with
// it whatever the page would have done at its end.
enum class WindowEventKind { close_requested, page_lost, other };

class WindowEvent {
 public:
  WindowEvent(std::string window_label, WindowEventKind kind) : window_label_(std::move(window_label)), kind_(kind) {}

  const std::string& window_label() const { return window_label_; }
  WindowEventKind kind() const { return kind_; }

  // Keeps the window open; the shell reads this after the handler returns.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

  // Closes the window after the handler, without asking its page.
  void close_window() { close_wanted_ = true; }
  bool close_wanted() const { return close_wanted_; }

 private:
  std::string window_label_;
  WindowEventKind kind_;
  bool close_prevented_ = false;
  bool close_wanted_ = false;
};

}  // namespace brenvoly
