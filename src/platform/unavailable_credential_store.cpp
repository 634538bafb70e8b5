#include "platform/unavailable_credential_store.h"

namespace brenvoly {
namespace {

constexpr const char* unavailable_text = "no secure credential store is available in this build";

}  // namespace

expected<std::optional<std::string>, std::string> UnavailableCredentialStore::read(std::string_view) {
  return unexpected(std::string(unavailable_text));
}

expected<void, std::string> UnavailableCredentialStore::write(std::string_view, std::string_view) {
  return unexpected(std::string(unavailable_text));
}

expected<void, std::string> UnavailableCredentialStore::remove(std::string_view) {
  return unexpected(std::string(unavailable_text));
}

}  // namespace brenvoly
