#pragma once
// The one frame of every command that calls the remote API: the access token copied out of
// AuthState, the device proof read afresh for calls that carry it, a client of the command's
// own, the call (or calls) made on the blocking pool, and the answer written as the reply
// record or the AppError. Nothing is retried, cached or logged.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/app_error.h"
#include "api/http_client.h"
#include "api/service_endpoint.h"
#include "auth/auth_state.h"
#include "auth/device_credentials.h"
#include "auth/device_proof.h"
#include "commands/command_answer.h"
#include "json/write.h"
#include "lib/app_handle.h"
#include "lib/expected.h"
#include "lib/managed_states.h"
#include "lib/runtime.h"
#include "lib/secret_text.h"
#include "remote_api/remote_client.h"
#include "remote_api/request_helpers.h"

namespace brenvoly {

// What a command's calls may use; `proof` is set when the frame read it.
struct RemoteCallContext {
  HttpClient& client;
  std::string_view access_token;
  const DeviceProof* proof;
};

// One request of a command. A call with a body carries the device proof: its keys join
// `body_keys`, and the whole body goes out as one object with its keys in ascending order.
struct RemoteCall {
  HttpMethod method;
  std::string path;  // relative to the remote API, its parameters from encode_path_segment
  std::optional<nlohmann::json> body_keys = std::nullopt;
};

// The JSON text of a command's reply, or its failure.
using RemoteReply = expected<std::string, AppError>;

enum class DeviceProofUse { none, read };

// A call to `before + parameter + after`, the parameter as exactly one percent-encoded segment.
expected<RemoteCall, AppError> call_with_parameter(HttpMethod method, std::string_view before,
                                                   std::string_view parameter, std::string_view after = {},
                                                   std::optional<nlohmann::json> body_keys = std::nullopt);

// A call's body: the device proof and the call's own keys in one object. Built as a map, so
// the keys go out sorted whatever order they were added in.
nlohmann::json body_of(const RemoteCallContext& context, const nlohmann::json& body_keys);

// Sends one call; the 2xx answer decoded as `Answer` (a record or a list of records).
template <remote_answer Answer>
expected<Answer, AppError> send_call(const RemoteCallContext& context, const RemoteCall& call) {
  if (!call.body_keys) return send_remote_request<Answer>(context.client, call.method, call.path, context.access_token);
  const nlohmann::json body = body_of(context, *call.body_keys);
  return send_remote_request<Answer>(context.client, call.method, call.path, context.access_token, &body);
}

// The record, or the list of records, as the reply: its keys in the record's order.
template <remote_answer Answer>
std::string write_answer(const Answer& answer) {
  if constexpr (json::described_record<Answer>) {
    return json::write_record(answer);
  } else {
    return json::write_list(answer);
  }
}

// Sends one call and replies with its decoded answer written again.
template <remote_answer Answer>
RemoteReply relay_call(const RemoteCallContext& context, const expected<RemoteCall, AppError>& call) {
  if (!call) return unexpected(call.error());
  auto answer = send_call<Answer>(context, *call);
  if (!answer) return unexpected(std::move(answer).error());
  return write_answer(*answer);
}

CommandAnswer remote_answer_of(const RemoteReply& reply);

// Frame steps after the sign-in check, on the blocking pool (the credential store and the
// exchange both block): the device proof when `proof_use` says so, a new client, and
// `calls(context)`, whose RemoteReply becomes the command's answer.
template <class Calls>
Task<CommandAnswer> run_remote_calls(AppHandle& app, SecretText access_token, DeviceProofUse proof_use, Calls calls) {
  co_return remote_answer_of(co_await app.runtime().run_blocking([&]() -> RemoteReply {
    std::optional<DeviceProof> proof;
    if (proof_use == DeviceProofUse::read) {
      auto read = read_device_proof(app.credential_store());
      if (!read) return unexpected(std::move(read).error());
      proof = std::move(*read);
    }
    HttpClient client = build_remote_client(service_endpoint().client_options);
    const RemoteCallContext context{client, access_token.view(), proof ? &*proof : nullptr};
    return calls(context);
  }));
}

// The whole frame: authentication_required without a signed-in session, then run_remote_calls.
template <class Calls>
Task<CommandAnswer> run_remote_command(AppHandle& app, DeviceProofUse proof_use, Calls calls) {
  auto token = access_token(app.states().auth);
  if (!token) co_return app_error_failure(token.error());
  co_return co_await run_remote_calls(app, std::move(*token), proof_use, std::move(calls));
}

}  // namespace brenvoly
