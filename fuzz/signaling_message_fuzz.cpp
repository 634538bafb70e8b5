// libFuzzer target for the signalling message reader: what the service (or a peer through it)
// sends reaches parse_signaling_message first, then the message check. Neither may crash, hang
// or read out of bounds on any input; a message that reads is also written back and read again,
// and must come back the same.
//
// Needs only the core library (brenvoly_core): src/signaling/signaling_message.cpp and the
// strict JSON reader and writer under src/json, plus AppError (src/api/app_error.cpp).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "signaling/signaling_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto message = brenvoly::parse_signaling_message(text);
  if (!message) return 0;
  (void)brenvoly::validate_signaling_message(*message, "s-1");
  (void)brenvoly::validate_signaling_message(*message, message->session_id);
  const std::string written = brenvoly::serialize_signaling_message(*message);
  const auto again = brenvoly::parse_signaling_message(written);
  // Texts are valid UTF-8 once read, so the writer replaces nothing and the round trip holds.
  if (!again || again->type != message->type || again->session_id != message->session_id) std::abort();
  (void)brenvoly::read_signaling_message_arg(message->payload);
  return 0;
}
