#include "signaling/signaling_session.h"

#include "json/write.h"

namespace brenvoly {

SignalingSession clone_signaling_session(const SignalingSession& session) { return session; }

std::string serialize_signaling_session(const SignalingSession& session) { return json::write_record(session); }

}  // namespace brenvoly
