#pragma once
// A secret held in memory (an access token, a password): its storage is overwritten with
// zero bytes when the text is replaced, wiped or dropped, and never larger than the text.

#include <string>
#include <string_view>

namespace brenvoly {

class SecretText {
 public:
  SecretText() = default;
  // Takes the text over: copies it into storage of exactly its length and wipes the source.
  explicit SecretText(std::string&& text);
  SecretText(const SecretText& other);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText other) noexcept;
  ~SecretText();

  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  void wipe();

 private:
  std::string text_;
};

// Overwrites every byte of the text's storage, spare capacity included, and empties it.
void wipe_text(std::string& text);

}  // namespace brenvoly
