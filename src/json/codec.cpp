#include "json/codec.h"

#include "lib/utf8.h"

namespace brenvoly::json {

void append_json_string(std::string& out, std::string_view text) {
  // Text from outside (a host name, a stored value) may not be UTF-8; the output always is.
  if (!is_valid_utf8(text)) {
    append_json_string(out, replace_invalid_utf8(text));
    return;
  }
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace brenvoly::json
