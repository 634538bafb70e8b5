#pragma once
// A whole file's bytes, read or written as they are, for tests that check what is on disk.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace brenvoly {

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace brenvoly
