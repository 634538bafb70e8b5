#include "commands/live_session_commands.h"

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <nlohmann/json.hpp>

#include "commands/command_arguments.h"
#include "control/input_state.h"
#include "desktop/desktop_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"

namespace brenvoly {
namespace {

// The member when the result is an object and the member has the wanted JSON type.
const nlohmann::json* member(const nlohmann::json& result, const char* key, bool (nlohmann::json::*has_type)() const) {
  if (!result.is_object()) return nullptr;
  const auto found = result.find(key);
  if (found == result.end() || !((*found).*has_type)()) return nullptr;
  return &*found;
}

bool flag_member(const nlohmann::json& result, const char* key) {
  const nlohmann::json* value = member(result, key, &nlohmann::json::is_boolean);
  return value != nullptr && value->get<bool>();
}

// Negative and fractional counts are not counts: they give 0.
std::uint64_t count_member(const nlohmann::json& result, const char* key) {
  const nlohmann::json* value = member(result, key, &nlohmann::json::is_number);
  return value == nullptr ? 0 : non_negative_integer(*value).value_or(0);
}

}  // namespace

CommandAnswer desktop_capture_frame_command(AppHandle& app, const CommandArguments& arguments) {
  const auto frame = take_latest_frame(app.states().desktop);
  if (!frame) return null_answer();
  return capture_frame_to_json(*frame, arguments.get<std::optional<std::uint32_t>>("shownPicture"));
}

CommandAnswer desktop_capture_stop_command(AppHandle& app, const CommandArguments&) {
  return capture_stats_to_json(stop_capture(app.states().desktop));
}

CommandAnswer desktop_capture_metrics_command(AppHandle& app, const CommandArguments&) {
  return capture_stats_to_json(capture_stats(app.states().desktop));
}

CommandAnswer desktop_control_release_all_command(AppHandle& app, const CommandArguments&) {
  release_all_input(app.states().input);
  return null_answer();
}

CommandAnswer desktop_encoder_spike_result_command(AppHandle&, const CommandArguments& arguments) {
  write_encoder_spike_line(arguments.get<nlohmann::json>("result"), std::cout);
  return null_answer();
}

void write_encoder_spike_line(const nlohmann::json& result, std::ostream& out) {
  // The page chooses the codec text: a line feed in it would end the line early and let the rest
  // pass for a result line of its own. Control characters (C0, DEL and C1) are written as
  // \n, \r, \t or \u00XX, and a backslash as \\, so the line stays one and reads back exactly.
  const auto escaped = [](std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string written;
    written.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      auto byte = static_cast<unsigned char>(text[i]);
      const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(text[i + 1]) <= 0x9F;
      if (c1) byte = static_cast<unsigned char>(text[++i]);
      if (byte == '\\') {
        written += "\\\\";
      } else if (byte == '\n') {
        written += "\\n";
      } else if (byte == '\r') {
        written += "\\r";
      } else if (byte == '\t') {
        written += "\\t";
      } else if (c1 || byte < 0x20 || byte == 0x7F) {
        written += "\\u00";
        written += hex[byte >> 4];
        written += hex[byte & 0x0F];
      } else {
        written += static_cast<char>(byte);
      }
    }
    return written;
  };
  const nlohmann::json* codec = member(result, "codec", &nlohmann::json::is_string);
  out << "ENCODER_SPIKE ok=" << (flag_member(result, "ok") ? "true" : "false")
      << " codec=" << (codec != nullptr ? escaped(codec->get_ref<const std::string&>()) : std::string("unknown"))
      << " received_track=" << (flag_member(result, "receivedTrack") ? "true" : "false")
      << " frames_decoded=" << count_member(result, "framesDecoded") << '\n'
      << std::flush;
}

}  // namespace brenvoly
