#include "commands/remote_command_frame.h"

#include "remote_api/remote_client.h"

namespace brenvoly {

expected<RemoteCall, AppError> call_with_parameter(HttpMethod method, std::string_view before,
                                                   std::string_view parameter, std::string_view after,
                                                   std::optional<nlohmann::json> body_keys) {
  auto segment = encode_path_segment(parameter);
  if (!segment) return unexpected(std::move(segment).error());
  std::string path(before);
  path += *segment;
  path += after;
  return RemoteCall{method, std::move(path), std::move(body_keys)};
}

nlohmann::json body_of(const RemoteCallContext& context, const nlohmann::json& body_keys) {
  nlohmann::json body = device_proof_body(*context.proof);
  body.update(body_keys);
  return body;
}

CommandAnswer remote_answer_of(const RemoteReply& reply) {
  if (!reply) return app_error_failure(reply.error());
  return *reply;
}

}  // namespace brenvoly
