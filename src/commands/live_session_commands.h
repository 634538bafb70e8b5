#pragma once
// The synchronous commands of the live session: frames and figures of the capture, the
// release of held input, and the front end's video-encoder test result.

#include <iosfwd>
#include <nlohmann/json_fwd.hpp>

#include "commands/command_answer.h"

namespace brenvoly {

class AppHandle;
class CommandArguments;

CommandAnswer desktop_capture_frame_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer desktop_capture_stop_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer desktop_capture_metrics_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer desktop_control_release_all_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer desktop_encoder_spike_result_command(AppHandle& app, const CommandArguments& arguments);

// Writes "ENCODER_SPIKE ok=... codec=... received_track=... frames_decoded=..." and a line
// feed; members that are missing or of another type take their defaults. The codec's control
// characters and backslashes are written escaped, so the result is always one line.
void write_encoder_spike_line(const nlohmann::json& result, std::ostream& out);

}  // namespace brenvoly
