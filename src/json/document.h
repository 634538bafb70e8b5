#pragma once
// The strict JSON parser: one value, only space, tab, LF and CR around it, valid UTF-8 strings,
// at most 127 nested arrays and objects. The tree keeps what the record reader needs to
// report the first problem as written: member order, repeated keys, number lexemes and the
// byte offsets of every value.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "json/value_kind.h"
#include "lib/expected.h"

namespace brenvoly::json {

// Nodes are stored in document order; a container's children follow it, and `span` skips a
// whole subtree. An object's children alternate key (a string node) and value.
class document {
 public:
  struct node {
    value_kind kind = value_kind::null;
    bool boolean = false;           // a boolean's value
    bool integral = false;          // a number written without fraction or exponent
    bool decoded = false;           // a string whose escapes were decoded into the side buffer
    std::size_t begin = 0;          // offset of the first byte
    std::size_t end = 0;            // offset after the last byte
    std::size_t count = 0;          // elements of an array, members of an object
    std::size_t span = 1;           // nodes in this subtree, this one included
    std::size_t text_offset = 0;    // a string's or a number's text: in the source, or decoded
    std::size_t text_length = 0;
  };

  const node& at(std::size_t index) const { return nodes_[index]; }
  // A string's decoded text or a number's lexeme.
  std::string_view text(std::size_t index) const;
  // message followed by " at line L column C" for the point after `consumed` bytes.
  std::string located(std::string message, std::size_t consumed) const;

 private:
  friend class parser;
  std::string_view source_;
  std::string decoded_;
  std::vector<node> nodes_;
};

// The document refers to `text`, which must outlive it.
expected<document, std::string> parse_document(std::string_view text);

}  // namespace brenvoly::json
