#include "platform/qt/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace brenvoly {
namespace {

const Asset* find_exact(const AssetTable& table, std::string_view key) {
  const auto found = std::ranges::lower_bound(table.assets, key, {}, &Asset::key);
  return found != table.assets.end() && found->key == key ? &*found : nullptr;
}

}  // namespace

const Asset* resolve_asset(const AssetTable& table, std::string_view path) {
  if (path.empty()) return find_exact(table, entry_page_key);
  const std::string candidates[] = {std::string(path), std::string(path) + ".html", std::string(path) + "/index.html",
                                    std::string(entry_page_key)};
  for (const auto& candidate : candidates) {
    if (const Asset* asset = find_exact(table, candidate)) return asset;
  }
  return nullptr;
}

std::string_view asset_content_type(std::string_view key) {
  struct Type {
    std::string_view extension;
    std::string_view content_type;
  };
  static constexpr Type types[] = {
      {".html", "text/html;charset=utf-8"}, {".js", "text/javascript;charset=utf-8"},
      {".css", "text/css;charset=utf-8"},   {".json", "application/json"},
      {".png", "image/png"},                {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},             {".webp", "image/webp"},
      {".woff2", "font/woff2"},
  };
  for (const auto& type : types) {
    if (key.ends_with(type.extension)) return type.content_type;
  }
  return "application/octet-stream";
}

expected<std::string, std::string> decompress_asset(const Asset& asset) {
  std::string content(asset.size, '\0');
  std::size_t decoded_size = content.size();
  const auto result = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &decoded_size,
                                              reinterpret_cast<std::uint8_t*>(content.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) {
    return unexpected("asset " + std::string(asset.key) + " does not decompress to its recorded size");
  }
  return content;
}

}  // namespace brenvoly
