// Decoding a typical service reply (a list of 50 records of ten fields) and writing it back.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "json/decode_text.h"
#include "json/decode_value.h"
#include "json/record.h"
#include "json/write.h"

namespace brenvoly {
namespace {

struct DeviceRow {
  std::string public_device_id;
  std::string device_name;
  std::string platform;
  std::optional<std::string> platform_version;
  std::optional<std::string> app_version;
  std::string status;
  bool trusted = false;
  std::string presence;
  std::optional<std::string> last_seen_at;
  std::uint64_t heartbeat_count = 0;
  std::vector<std::string> capabilities;
};

}  // namespace

template <>
struct json::record_descriptor<DeviceRow> {
  static constexpr std::string_view name = "DeviceRow";
  static constexpr std::tuple fields{
      json::field("public_device_id", &DeviceRow::public_device_id),
      json::field("device_name", &DeviceRow::device_name),
      json::field("platform", &DeviceRow::platform),
      json::field("platform_version", &DeviceRow::platform_version),
      json::field("app_version", &DeviceRow::app_version),
      json::field("status", &DeviceRow::status),
      json::field("trusted", &DeviceRow::trusted),
      json::field("presence", &DeviceRow::presence),
      json::field("last_seen_at", &DeviceRow::last_seen_at),
      json::field("heartbeat_count", &DeviceRow::heartbeat_count),
      json::field("capabilities", &DeviceRow::capabilities, json::defaulted),
  };
};

namespace {

std::string reply_text() {
  std::vector<DeviceRow> rows;
  for (int i = 0; i < 50; ++i) {
    const auto n = std::to_string(i);
    rows.push_back({"dev-" + n + "-4f1c9a", "Workstation \"" + n + "\" caf\xC3\xA9", "windows", "10.0.22631",
                    i % 3 == 0 ? std::nullopt : std::optional<std::string>("0.1." + n), "active", i % 2 == 0,
                    "online", "2024-05-01T12:00:00Z", 1000000ULL + static_cast<std::uint64_t>(i),
                    {"screen_view", "remote_input"}});
  }
  return json::write_list(rows);
}

void DecodeListFromText(benchmark::State& state) {
  const auto text = reply_text();
  for (auto _ : state) {
    auto rows = json::decode_list<DeviceRow>(text);
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeListFromText);

void DecodeListFromParsedValue(benchmark::State& state) {
  const auto value = nlohmann::json::parse(reply_text());
  for (auto _ : state) {
    auto rows = json::decode_list<DeviceRow>(value);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(DecodeListFromParsedValue);

void WriteList(benchmark::State& state) {
  const auto rows = json::decode_list<DeviceRow>(reply_text()).value();
  for (auto _ : state) {
    auto text = json::write_list(rows);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(WriteList);

}  // namespace
}  // namespace brenvoly
