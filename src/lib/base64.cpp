#include "lib/base64.h"

#include <array>

namespace brenvoly {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit group: one lookup per half of a 3-byte block.
constexpr std::array<std::array<char, 2>, 4096> pair_table = [] {
  std::array<std::array<char, 2>, 4096> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = {alphabet[i >> 6], alphabet[i & 63]};
  return table;
}();

}  // namespace

void append_base64(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t start = out.size();
  out.resize(start + base64_length(bytes.size()));
  char* write = out.data() + start;
  const std::uint8_t* read = bytes.data();
  const std::uint8_t* const whole_blocks_end = read + bytes.size() / 3 * 3;
  for (; read != whole_blocks_end; read += 3, write += 4) {
    const std::uint32_t block = std::uint32_t{read[0]} << 16 | std::uint32_t{read[1]} << 8 | read[2];
    const auto& high = pair_table[block >> 12];
    const auto& low = pair_table[block & 0xfff];
    write[0] = high[0];
    write[1] = high[1];
    write[2] = low[0];
    write[3] = low[1];
  }
  switch (bytes.size() % 3) {
    case 1:
      write[0] = alphabet[read[0] >> 2];
      write[1] = alphabet[(read[0] & 0x03) << 4];
      write[2] = '=';
      write[3] = '=';
      break;
    case 2:
      write[0] = alphabet[read[0] >> 2];
      write[1] = alphabet[(read[0] & 0x03) << 4 | read[1] >> 4];
      write[2] = alphabet[(read[1] & 0x0f) << 2];
      write[3] = '=';
      break;
  }
}

}  // namespace brenvoly
