#include "signaling/signaling_state.h"

namespace brenvoly {

Task<expected<void, AppError>> require_host_binding(SignalingState&, std::string_view, std::string_view) {
  co_return unexpected(AppError::authentication_required());
}

Task<std::optional<std::string>> active_signaling_session_id(SignalingState&) { co_return std::nullopt; }

Task<void> stop_signaling(SignalingState&) { co_return; }

}  // namespace brenvoly
