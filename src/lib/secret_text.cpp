#include "lib/secret_text.h"

#include <openssl/crypto.h>

#include <utility>

namespace brenvoly {

void wipe_text(std::string& text) {
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

SecretText::SecretText(std::string&& text) : text_(text.data(), text.size()) { wipe_text(text); }

SecretText::SecretText(const SecretText& other) : text_(other.text_.data(), other.text_.size()) {}

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.text_.clear(); }

SecretText& SecretText::operator=(SecretText other) noexcept {
  wipe();
  text_.swap(other.text_);
  return *this;
}

SecretText::~SecretText() { wipe(); }

void SecretText::wipe() { wipe_text(text_); }

}  // namespace brenvoly
