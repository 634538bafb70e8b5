#pragma once
// The managed state of the live signalling session. Signalling does not exist in this
// build yet, so there is no active session and no inbound message.

namespace brenvoly {

struct SignalingState {};

}  // namespace brenvoly
