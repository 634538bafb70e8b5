#include "json/document.h"

#include <algorithm>
#include <boost/locale/utf.hpp>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace brenvoly::json {
namespace {

// The container that would open the 128th level is refused.
constexpr std::size_t max_nesting = 127;

using utf8 = boost::locale::utf::utf_traits<char>;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For a number the double parser could not hold: whether it is too large rather than too
// small. Its size is about 10^(integer digits + exponent), leading zeros not counted.
bool is_too_large(std::string_view lexeme) {
  if (lexeme.front() == '-') lexeme.remove_prefix(1);
  const auto exponent_at = lexeme.find_first_of("eE");
  const auto mantissa = lexeme.substr(0, exponent_at);
  const auto point = std::min(mantissa.find('.'), mantissa.size());
  const auto first_significant = mantissa.find_first_not_of("0.");
  if (first_significant == std::string_view::npos) return false;
  long magnitude = first_significant < point ? static_cast<long>(point - first_significant)
                                             : -static_cast<long>(first_significant - point - 1);
  if (exponent_at != std::string_view::npos) {
    auto exponent = lexeme.substr(exponent_at + 1);
    const bool negative = exponent.front() == '-';
    if (exponent.front() == '-' || exponent.front() == '+') exponent.remove_prefix(1);
    long value = 0;
    for (const char c : exponent) value = std::min(value * 10 + (c - '0'), 1'000'000'000L);
    magnitude += negative ? -value : value;
  }
  return magnitude > 0;
}

// Whether an integer lexeme fits a signed or an unsigned 64-bit integer.
bool fits_64_bits(std::string_view lexeme) {
  const auto* end = lexeme.data() + lexeme.size();
  std::int64_t signed_value = 0;
  if (std::from_chars(lexeme.data(), end, signed_value).ec == std::errc{}) return true;
  std::uint64_t unsigned_value = 0;
  return std::from_chars(lexeme.data(), end, unsigned_value).ec == std::errc{};
}

}  // namespace

class parser {
 public:
  parser(std::string_view text, document& doc) : text_(text), doc_(doc) {
    doc_.source_ = text;
    doc_.nodes_.reserve(text.size() / 8);  // about one value per eight bytes in typical replies
  }

  expected<void, std::string> run() {
    skip_space();
    if (!parse_value(0)) return unexpected(std::move(error_));
    skip_space();
    if (pos_ != text_.size()) {
      fail_at(pos_, "trailing characters");
      return unexpected(std::move(error_));
    }
    return {};
  }

 private:
  bool at_end() const { return pos_ == text_.size(); }

  void skip_space() {
    while (!at_end() && is_space(text_[pos_])) ++pos_;
  }

  // Points at the offending byte.
  bool fail_at(std::size_t offset, std::string message) {
    error_ = doc_.located(std::move(message), offset + 1);
    return false;
  }
  // Points at the last byte read.
  bool fail_at_end(std::string message) {
    error_ = doc_.located(std::move(message), text_.size());
    return false;
  }

  std::size_t push(value_kind kind) {
    document::node node;
    node.kind = kind;
    node.begin = pos_;
    doc_.nodes_.push_back(node);
    return doc_.nodes_.size() - 1;
  }
  void finish(std::size_t index) {
    auto& node = doc_.nodes_[index];
    node.end = pos_;
    node.span = doc_.nodes_.size() - index;
  }

  bool parse_value(std::size_t depth) {
    if (at_end()) return fail_at_end("EOF while parsing a value");
    switch (text_[pos_]) {
      case '{': return parse_object(depth + 1);
      case '[': return parse_array(depth + 1);
      case '"': return parse_string();
      case 't': return parse_literal("true", value_kind::boolean, true);
      case 'f': return parse_literal("false", value_kind::boolean, false);
      case 'n': return parse_literal("null", value_kind::null, false);
      default:
        if (text_[pos_] == '-' || is_digit(text_[pos_])) return parse_number();
        return fail_at(pos_, "expected value");
    }
  }

  bool parse_literal(std::string_view word, value_kind kind, bool value) {
    const auto index = push(kind);
    doc_.nodes_[index].boolean = value;
    for (const char expected : word) {
      if (at_end()) return fail_at_end("EOF while parsing a value");
      if (text_[pos_] != expected) return fail_at(pos_, "expected ident");
      ++pos_;
    }
    finish(index);
    return true;
  }

  bool parse_digits() {
    if (at_end()) return fail_at_end("EOF while parsing a value");
    if (!is_digit(text_[pos_])) return fail_at(pos_, "invalid number");
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
    return true;
  }

  bool parse_number() {
    const auto index = push(value_kind::number);
    if (text_[pos_] == '-') ++pos_;
    if (!at_end() && text_[pos_] == '0') {
      ++pos_;
      if (!at_end() && is_digit(text_[pos_])) return fail_at(pos_, "invalid number");
    } else if (!parse_digits()) {
      return false;
    }
    bool integral = true;
    if (!at_end() && text_[pos_] == '.') {
      ++pos_;
      integral = false;
      if (!parse_digits()) return false;
    }
    if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      integral = false;
      if (!at_end() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!parse_digits()) return false;
    }
    auto& node = doc_.nodes_[index];
    node.integral = integral;
    node.text_offset = node.begin;
    node.text_length = pos_ - node.begin;
    // A number no 64-bit integer holds is held as a double, so it must fit one: an integer
    // written with hundreds of digits is refused like 1e400, as nlohmann's parser refuses both.
    const auto lexeme = text_.substr(node.begin, node.text_length);
    if (!integral || !fits_64_bits(lexeme)) {
      double value = 0;
      const auto result = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
      if (result.ec == std::errc::result_out_of_range && is_too_large(lexeme)) {
        return fail_at(pos_ - 1, "number out of range");
      }
    }
    finish(index);
    return true;
  }

  bool parse_hex4(unsigned& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at_end()) return fail_at_end("EOF while parsing a string");
      const int digit = hex_digit(text_[pos_]);
      if (digit < 0) return fail_at(pos_, "invalid escape");
      value = value * 16 + static_cast<unsigned>(digit);
      ++pos_;
    }
    return true;
  }

  // After "\u": one code point, a surrogate pair joined.
  bool parse_unicode_escape(std::string& out) {
    unsigned code = 0;
    if (!parse_hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return fail_at(pos_ - 1, "lone leading surrogate in hex escape");
    if (code >= 0xD800 && code <= 0xDBFF) {
      for (const char expected : {'\\', 'u'}) {
        if (at_end()) return fail_at_end("EOF while parsing a string");
        if (text_[pos_] != expected) return fail_at(pos_, "unexpected end of hex escape");
        ++pos_;
      }
      unsigned low = 0;
      if (!parse_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail_at(pos_ - 1, "lone leading surrogate in hex escape");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    utf8::encode(code, std::back_inserter(out));
    return true;
  }

  bool parse_escape(std::string& out) {
    ++pos_;  // the backslash
    if (at_end()) return fail_at_end("EOF while parsing a string");
    const char c = text_[pos_++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': return parse_unicode_escape(out);
      default: return fail_at(pos_ - 1, "invalid escape");
    }
  }

  // Strings without escapes stay in the source; the others are decoded into the side buffer.
  bool parse_string() {
    const auto index = push(value_kind::string);
    ++pos_;
    const auto start = pos_;
    auto& decoded = doc_.decoded_;
    const auto decoded_start = decoded.size();
    bool escaped = false;
    while (true) {
      if (at_end()) return fail_at_end("EOF while parsing a string");
      const auto byte = static_cast<unsigned char>(text_[pos_]);
      if (byte == '"') break;
      if (byte == '\\') {
        if (!escaped) decoded.append(text_.substr(start, pos_ - start));
        escaped = true;
        if (!parse_escape(decoded)) return false;
      } else if (byte < 0x20) {
        return fail_at(pos_, "control character (\\u0000-\\u001F) found while parsing a string");
      } else if (byte < 0x80) {
        if (escaped) decoded += static_cast<char>(byte);
        ++pos_;
      } else {
        auto cursor = text_.begin() + static_cast<std::ptrdiff_t>(pos_);
        const auto code = utf8::decode(cursor, text_.end());
        if (code == boost::locale::utf::incomplete) return fail_at_end("EOF while parsing a string");
        if (code == boost::locale::utf::illegal) return fail_at(pos_, "invalid unicode code point");
        const auto next = static_cast<std::size_t>(cursor - text_.begin());
        if (escaped) decoded.append(text_.substr(pos_, next - pos_));
        pos_ = next;
      }
    }
    auto& node = doc_.nodes_[index];
    node.decoded = escaped;
    node.text_offset = escaped ? decoded_start : start;
    node.text_length = escaped ? decoded.size() - decoded_start : pos_ - start;
    ++pos_;
    finish(index);
    return true;
  }

  bool parse_array(std::size_t depth) {
    if (depth > max_nesting) return fail_at(pos_, "recursion limit exceeded");
    const auto index = push(value_kind::array);
    ++pos_;
    skip_space();
    std::size_t count = 0;
    if (!at_end() && text_[pos_] == ']') {
      ++pos_;
    } else {
      while (true) {
        if (!parse_value(depth)) return false;
        ++count;
        skip_space();
        if (at_end()) return fail_at_end("EOF while parsing a list");
        if (text_[pos_] == ']') {
          ++pos_;
          break;
        }
        if (text_[pos_] != ',') return fail_at(pos_, "expected `,` or `]`");
        ++pos_;
        skip_space();
        if (!at_end() && text_[pos_] == ']') return fail_at(pos_, "trailing comma");
      }
    }
    doc_.nodes_[index].count = count;
    finish(index);
    return true;
  }

  bool parse_object(std::size_t depth) {
    if (depth > max_nesting) return fail_at(pos_, "recursion limit exceeded");
    const auto index = push(value_kind::object);
    ++pos_;
    skip_space();
    std::size_t count = 0;
    if (!at_end() && text_[pos_] == '}') {
      ++pos_;
    } else {
      while (true) {
        if (at_end()) return fail_at_end("EOF while parsing an object");
        if (text_[pos_] != '"') return fail_at(pos_, "key must be a string");
        if (!parse_string()) return false;
        skip_space();
        if (at_end()) return fail_at_end("EOF while parsing an object");
        if (text_[pos_] != ':') return fail_at(pos_, "expected `:`");
        ++pos_;
        skip_space();
        if (!parse_value(depth)) return false;
        ++count;
        skip_space();
        if (at_end()) return fail_at_end("EOF while parsing an object");
        if (text_[pos_] == '}') {
          ++pos_;
          break;
        }
        if (text_[pos_] != ',') return fail_at(pos_, "expected `,` or `}`");
        ++pos_;
        skip_space();
        if (!at_end() && text_[pos_] == '}') return fail_at(pos_, "trailing comma");
      }
    }
    doc_.nodes_[index].count = count;
    finish(index);
    return true;
  }

  std::string_view text_;
  document& doc_;
  std::size_t pos_ = 0;
  std::string error_;
};

std::string_view document::text(std::size_t index) const {
  const auto& node = nodes_[index];
  const std::string_view from = node.decoded ? std::string_view(decoded_) : source_;
  return from.substr(node.text_offset, node.text_length);
}

std::string document::located(std::string message, std::size_t consumed) const {
  const auto read = source_.substr(0, consumed);
  const auto line = 1 + std::count(read.begin(), read.end(), '\n');
  const auto last_break = read.rfind('\n');
  const auto column = last_break == std::string_view::npos ? consumed : consumed - last_break - 1;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

expected<document, std::string> parse_document(std::string_view text) {
  document doc;
  if (auto result = parser(text, doc).run(); !result) return unexpected(std::move(result.error()));
  return doc;
}

}  // namespace brenvoly::json
