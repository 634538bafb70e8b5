#pragma once
// A window event as the core sees it: which window, whether it asks to close, and a way
// for the handler to keep the window open. The shell translates its own events into this.

#include <string>
#include <utility>

namespace brenvoly {

enum class WindowEventKind { close_requested, other };

class WindowEvent {
 public:
  WindowEvent(std::string window_label, WindowEventKind kind) : window_label_(std::move(window_label)), kind_(kind) {}

  const std::string& window_label() const { return window_label_; }
  WindowEventKind kind() const { return kind_; }

  // Keeps the window open; the shell reads this after the handler returns.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  std::string window_label_;
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

}  // namespace brenvoly
