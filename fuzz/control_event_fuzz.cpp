// The controller's input events come from the other side of the session: no text may crash
// the reader or the injection behind it, and none may turn the wheel without bound. Both readers must agree on what they accept (the
// text reader also refuses repeated members, which a parsed value no longer shows).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

#include "control/control_event_reader.h"
#include "control/input_state.h"
#include "control/recording_input_sink.h"

namespace {

brenvoly::RecordingInputSink& sink() {
  static brenvoly::RecordingInputSink recording;
  return recording;
}

// On its own clock, so that no move waits for a timer; each input moves it past the pacing.
brenvoly::InputState& state() {
  // The sink first, so that it outlives the state, which releases into it at exit.
  brenvoly::RecordingInputSink& recording = sink();
  static auto now = std::chrono::steady_clock::time_point{};
  static brenvoly::InputState input([] { return now += std::chrono::milliseconds(8); });
  static const bool attached = (input.attach(recording), true);
  (void)attached;
  return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto from_text = brenvoly::parse_control_event(text);
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_discarded()) {
    const auto from_value = brenvoly::deserialize_control_event(parsed);
    if (from_text && (!from_value || *from_value != *from_text)) std::abort();
  }
  if (!from_text) return 0;
  brenvoly::InputState& input = state();
  (void)brenvoly::apply_control_event(input, *from_text,
                                      {.session_id = "fuzz", .release_generation = input.release_generation});
  // Whatever the event said, one wheel event turns each axis a few notches at most.
  for (const auto& record : sink().records()) {
    const auto* turn = std::get_if<brenvoly::WheelTurn>(&record);
    if (turn != nullptr && (turn->amount > brenvoly::max_wheel_amount || turn->amount < -brenvoly::max_wheel_amount)) {
      std::abort();
    }
  }
  sink().clear();
  return 0;
}
