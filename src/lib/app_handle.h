#pragma once
// What the core needs of the desktop framework: windows by label, events to the front
// end, and the application's exit. The Qt shell implements it; tests use RecordingApp.

#include <memory>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

class Autostart;
class CredentialStore;
class InputSink;
struct ManagedStates;
class Runtime;
class ScreenSource;

using WindowResult = expected<void, std::string>;

class Window {
 public:
  virtual ~Window() = default;
  virtual std::string label() const = 0;
  virtual WindowResult show() = 0;
  virtual WindowResult hide() = 0;
  virtual WindowResult minimize() = 0;
  virtual WindowResult unminimize() = 0;
  virtual WindowResult set_focus() = 0;
};

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  // None when no window has that label.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Sends an event with a JSON payload (as text) to every window.
  virtual expected<void, std::string> emit_to_all(std::string_view event, std::string_view payload_json) = 0;
  // Ends the event loop with this exit code; callable from any thread.
  virtual void exit(int code) = 0;
  // Whether the desktop shows a tray now: without one, a hidden window has no way back.
  virtual bool tray_available() = 0;

  virtual Autostart& autostart() = 0;
  virtual CredentialStore& credential_store() = 0;
  // The platform's input injector; the input state is attached to it when the app is built.
  virtual InputSink& input_sink() = 0;
  virtual ManagedStates& states() = 0;
  virtual Runtime& runtime() = 0;
  // Outlives the managed states: a running capture uses it until DesktopState stops it.
  virtual ScreenSource& screen_source() = 0;
};

}  // namespace brenvoly
