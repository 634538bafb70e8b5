#pragma once
// The front end compiled into the program: Brotli-compressed files looked up by the path
// that a page requests. The table is generated at build time and never written at run time.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

struct Asset {
  std::string_view key;  // the path as requested, with a leading "/"
  std::span<const unsigned char> compressed;
  std::size_t size;  // bytes once decompressed
};

// Entries sorted by key.
struct AssetTable {
  std::span<const Asset> assets;
};

inline constexpr std::string_view entry_page_key = "/index.html";

// The generated table of this build.
const AssetTable& embedded_assets();

// The asset that answers a request for `path`: the exact key, else path + ".html", else
// path + "/index.html", else the entry page, so a client-side route still gets the app.
// None only when the table lacks the entry page as well.
const Asset* resolve_asset(const AssetTable& table, std::string_view path);

// The served content type, chosen by the key's extension.
std::string_view asset_content_type(std::string_view key);

expected<std::string, std::string> decompress_asset(const Asset& asset);

}  // namespace brenvoly
