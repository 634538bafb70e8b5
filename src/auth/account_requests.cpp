#include "auth/account_requests.h"

#include <nlohmann/json.hpp>

#include "api/api_client.h"
#include "api/api_error.h"
#include "api/read_api_response.h"
#include "lib/secret_text.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

HttpBody json_body(const Json& value) {
  return {"application/json", value.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

// Sends the body and wipes it afterwards: it carries a password or a token.
expected<HttpResponse, AppError> post_secret(HttpClient& client, std::string_view path, HttpBody body) {
  HttpRequest request{HttpMethod::post, account_api_url(path), std::nullopt, {}, std::move(body)};
  auto response = client.send(request);
  wipe_text(request.body->data);
  if (!response) return unexpected(map_http_client_error(std::move(response).error()));
  return std::move(*response);
}

}  // namespace

std::string form_url_encode(std::string_view text) {
  static constexpr std::string_view hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '*') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

expected<TokenResponse, AppError> request_sign_in(HttpClient& client, std::string_view email,
                                                  std::string_view password) {
  std::string encoded_password = form_url_encode(password);
  HttpBody body{"application/x-www-form-urlencoded",
                "username=" + form_url_encode(email) + "&password=" + encoded_password};
  wipe_text(encoded_password);
  auto response = post_secret(client, "auth/login", std::move(body));
  if (!response) return unexpected(std::move(response).error());
  return read_api_response<TokenResponse>(std::move(*response));
}

expected<void, AppError> request_sign_up(HttpClient& client, const SignUpRequest& request) {
  Json fields{{"email", request.email},           {"first_name", request.first_name},
              {"last_name", request.last_name},   {"otp_channel", "email"},
              {"password", request.password},     {"role", "client"}};
  HttpBody body = json_body(fields);
  wipe_text(fields["password"].get_ref<std::string&>());
  auto response = post_secret(client, "auth/signup", std::move(body));
  if (!response) return unexpected(std::move(response).error());
  if (!is_success_status(response->status)) return unexpected(api_error_from_response(std::move(*response)));
  return {};
}

expected<TokenResponse, AppError> refresh_account_tokens(HttpClient& client, std::string_view refresh_token) {
  auto response = post_secret(client, "auth/refresh", json_body(Json{{"refresh_token", refresh_token}}));
  if (!response) return unexpected(std::move(response).error());
  return read_api_response<TokenResponse>(std::move(*response));
}

void send_sign_out_notice(HttpClient& client, std::string_view refresh_token) {
  (void)post_secret(client, "auth/logout", json_body(Json{{"refresh_token", refresh_token}}));
}

}  // namespace brenvoly
