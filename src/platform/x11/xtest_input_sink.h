#pragma once
// The controller's input injected into the X display through XTest, as if typed and moved
// on this computer. The virtual screen is the root window, followed through RandR as its size
// changes; the monitors are the monitor list's. Wheel amounts become clicks of buttons 4/5
// (vertical) and 6/7 (horizontal), one per 120; what is left over is kept for the next turn
// of the same axis.
//
// A key held through here does not auto-repeat: the server would go on typing it while the
// controller's events are late or gone. The controller sends its own repeats instead, and a
// press of a key already down is injected as a new press. The key's auto-repeat comes back
// when it is released.
//
// Used under the input state's lock, so by one thread at a time. The display is opened
// on first use and again after it was lost; its keyboard map is read once then.
//
// The server keeps XTest input down after its client is gone: what was held through a lost
// connection is let go on the next one (keys up and their auto-repeat back, buttons up).
//
// With a guardian program, a guardian process (input_guardian.h) is started with the display
// and told of every key and button that goes down or up here, so that nothing stays down or
// without its auto-repeat when this process dies without releasing it. One that stops reading
// is killed and replaced by a new one told all that is held. A guardian that cannot start,
// cannot be told what is held, or goes away is reported on standard error; injection goes on
// without it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "control/input_sink.h"
#include "platform/x11/held_input.h"
#include "platform/x11/input_guardian.h"
#include "platform/x11/x11_display.h"

namespace brenvoly {

class XTestInputSink final : public InputSink {
 public:
  // `display_name` empty: $DISPLAY. `guardian_program` empty: no guardian.
  explicit XTestInputSink(std::string display_name = {}, std::filesystem::path guardian_program = {});

  InjectResult inject(const InputRecord& record) override;
  VirtualScreen virtual_screen() override;
  expected<std::vector<MonitorInfo>, AppError> monitors() override;

  // An X resource of this sink's own connection (its default GC; 0 before it has one), so that
  // a test can end that connection from another client (XKillClient).
  unsigned long connection_resource_for_tests() const;

 private:
  expected<X11Display*, std::string> connection();
  InjectResult send(X11Display& display, const InputRecord& record);
  InjectResult turn_wheel(X11Display& display, const WheelTurn& turn);
  void press_key(X11Display& display, unsigned char keycode);
  void release_key(X11Display& display, unsigned char keycode);
  // Takes in the screen changes the server announced, so the root's size is the current one.
  void follow_screen_changes(X11Display& display);
  // Lets go of what was held through a lost connection on the new one `display`; what the
  // server does not confirm stays held, to be let go on the next connection.
  void release_held(X11Display& display);
  // Keeps `change` in what is held and tells the guardian.
  void track(const GuardianMessage& change);
  // Starts a guardian and tells it what is held.
  void start_guardian();
  // Tells the guardian, if there is one; one that does not keep up is replaced, one that is
  // gone is given up.
  void guard(std::span<const GuardianMessage> messages);

  std::string display_name_;
  std::optional<X11Display> display_;
  std::unordered_map<unsigned long, unsigned char> keycodes_;  // keysym to the first key that types it
  // Keys and buttons pressed through here and not released.
  HeldInput held_;
  std::array<std::int32_t, 2> wheel_remainder_{};  // by WheelAxis
  std::filesystem::path guardian_program_;
  std::optional<InputGuardian> guardian_;
  // A press is tracked before it is sent; a release only once the server has it, so that the
  // guardian still releases it when this process dies in between, and a release lost with
  // the connection is made on the next one.
  std::optional<GuardianMessage> release_to_track_;
};

}  // namespace brenvoly
