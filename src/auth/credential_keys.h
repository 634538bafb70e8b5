#pragma once
// The credential-store keys the application uses, each one entry under the application's
// service name.

#include <string_view>

namespace brenvoly::credential_keys {

inline constexpr std::string_view device_id = "device-id";
inline constexpr std::string_view registration_secret = "registration-secret";
inline constexpr std::string_view device_fingerprint = "device-fingerprint";
inline constexpr std::string_view refresh_token = "refresh-token";
inline constexpr std::string_view account_email = "account-email";
inline constexpr std::string_view remote_partner_id = "remote-partner-id";
inline constexpr std::string_view remote_partner_passcode = "remote-partner-passcode";

}  // namespace brenvoly::credential_keys
