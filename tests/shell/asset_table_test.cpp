#include "platform/qt/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace brenvoly {
namespace {

std::vector<unsigned char> brotli(const std::string& content) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(content.size()) + 16);
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                        content.size(), reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                                        out.data());
  EXPECT_TRUE(ok);
  out.resize(size);
  return out;
}

// A small table shaped like a bundler's output, with a routed page and a folder index.
class SmallTable {
 public:
  explicit SmallTable(std::vector<std::string> keys) : keys_(std::move(keys)) {
    std::ranges::sort(keys_);
    for (const auto& key : keys_) data_.push_back(brotli("content of " + key));
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      assets_.push_back(Asset{keys_[i], data_[i], ("content of " + keys_[i]).size()});
    }
  }
  AssetTable table() const { return AssetTable{assets_}; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<unsigned char>> data_;
  std::vector<Asset> assets_;
};

const SmallTable bundle({"/index.html", "/assets/index-3f2a9c1d.js", "/assets/index-77aa01be.css", "/about.html",
                         "/docs/index.html", "/docs.txt"});

struct PathCase {
  std::string path;
  std::string served_key;
};

class AssetPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(AssetPath, ResolvesWithTheFallbackOrder) {
  const Asset* asset = resolve_asset(bundle.table(), GetParam().path);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->key, GetParam().served_key);
  EXPECT_EQ(decompress_asset(*asset).value(), "content of " + GetParam().served_key);
}

INSTANTIATE_TEST_SUITE_P(Cases, AssetPath,
                         ::testing::Values(PathCase{"/assets/index-3f2a9c1d.js", "/assets/index-3f2a9c1d.js"},
                                           PathCase{"", "/index.html"}, PathCase{"/", "/index.html"},
                                           PathCase{"/about", "/about.html"}, PathCase{"/docs", "/docs/index.html"},
                                           PathCase{"/docs.txt", "/docs.txt"},
                                           PathCase{"/settings/devices", "/index.html"},
                                           PathCase{"/assets/index-00000000.js", "/index.html"},
                                           PathCase{"/ASSETS/index-3f2a9c1d.js", "/index.html"},
                                           PathCase{"/../index.html", "/index.html"},
                                           PathCase{"assets/index-3f2a9c1d.js", "/index.html"}));

TEST(AssetTable, WithoutAnEntryPageAnUnknownPathFindsNothing) {
  const SmallTable no_entry({"/assets/app.js"});
  EXPECT_EQ(resolve_asset(no_entry.table(), "/missing"), nullptr);
  EXPECT_EQ(resolve_asset(no_entry.table(), ""), nullptr);
  EXPECT_NE(resolve_asset(no_entry.table(), "/assets/app.js"), nullptr);
}

TEST(AssetTable, DamagedDataIsAnErrorNotAShortPage) {
  const auto good = brotli("<!doctype html><p>hello</p>");
  auto truncated = good;
  truncated.resize(good.size() / 2);
  const std::vector<unsigned char> garbage = {0xff, 0x00, 0x13, 0x37};
  const Asset cases[] = {
      {"/truncated.html", truncated, 27},
      {"/garbage.html", garbage, 27},
      {"/longer-than-recorded.html", good, 10},
      {"/shorter-than-recorded.html", good, 40},
  };
  for (const Asset& asset : cases) {
    const auto content = decompress_asset(asset);
    ASSERT_FALSE(content) << asset.key;
    EXPECT_NE(content.error().find(std::string(asset.key)), std::string::npos);
  }
}

TEST(AssetTable, ContentTypesFollowTheExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"/index.html", "text/html;charset=utf-8"},
      {"/assets/index-3f2a9c1d.js", "text/javascript;charset=utf-8"},
      {"/assets/index-77aa01be.css", "text/css;charset=utf-8"},
      {"/assets/brenvoly-logo-1a2b3c4d.png", "image/png"},
      {"/favicon.svg", "image/svg+xml"},
      {"/data.bin", "application/octet-stream"},
      {"/html", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(asset_content_type(key), type) << key;
}

// Every src="/assets/..." and href="/assets/..." of a page.
std::vector<std::string> asset_references(const std::string& page) {
  std::vector<std::string> keys;
  for (const std::string attribute : {"src=\"", "href=\""}) {
    for (auto at = page.find(attribute + "/assets/"); at != std::string::npos;
         at = page.find(attribute + "/assets/", at + 1)) {
      const auto start = at + attribute.size();
      keys.push_back(page.substr(start, page.find('"', start) - start));
    }
  }
  return keys;
}

// "/assets/<name>-<8 letters, digits, '_' or '-'>.<js|css|svg|png>", as the bundler names its output.
bool has_content_tag(std::string_view key) {
  const auto dot = key.rfind('.');
  if (!key.starts_with("/assets/") || dot == std::string_view::npos || dot < 9) return false;
  const auto extension = key.substr(dot);
  const auto tag = key.substr(dot - 8, 8);
  const auto tag_character = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; };
  const bool bundled = extension == ".js" || extension == ".css" || extension == ".svg" || extension == ".png";
  return bundled && key[dot - 9] == '-' && std::ranges::all_of(tag, tag_character);
}

// The table this build embeds: what the packer wrote must be what the entry page asks for.
TEST(EmbeddedAssets, AreSortedCompleteAndDecompressToTheirRecordedSizes) {
  const AssetTable& table = embedded_assets();
  ASSERT_FALSE(table.assets.empty());
  EXPECT_TRUE(std::ranges::is_sorted(table.assets, {}, &Asset::key));
  for (const Asset& asset : table.assets) {
    const auto content = decompress_asset(asset);
    ASSERT_TRUE(content) << content.error();
    EXPECT_EQ(content->size(), asset.size);
  }

  const Asset* entry = resolve_asset(table, "/");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->key, "/index.html");
  const std::string page = decompress_asset(*entry).value();
  const std::vector<std::string> referenced = asset_references(page);
  for (const std::string& key : referenced) {
    const Asset* asset = resolve_asset(table, key);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->key, key) << "the entry page refers to an asset the table lacks";
    EXPECT_TRUE(has_content_tag(key)) << key;
  }
  const auto references = referenced.size();
  EXPECT_GE(references, 2u) << "the entry page names its script and its stylesheet";
}

}  // namespace
}  // namespace brenvoly
