// Decoding a typical service reply (a list of 50 device records) and writing it back.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "json/decode_text.h"
#include "json/decode_value.h"
#include "json/write.h"
#include "remote_api/device_records.h"

namespace brenvoly {
namespace {

std::string reply_text() {
  std::vector<DeviceOut> rows;
  for (int i = 0; i < 50; ++i) {
    const auto n = std::to_string(i);
    rows.push_back({"dev-" + n + "-4f1c9a", "Workstation \"" + n + "\" caf\xC3\xA9", "linux", "6.1.0",
                    i % 3 == 0 ? std::nullopt : std::optional<std::string>("0.1." + n), "active", i % 2 == 0,
                    "online", "2024-05-01T12:00:00Z", std::nullopt, "2024-04-01T08:00:00Z",
                    "2024-05-01T12:00:00Z"});
  }
  return json::write_list(rows);
}

void DecodeListFromText(benchmark::State& state) {
  const auto text = reply_text();
  for (auto _ : state) {
    auto rows = json::decode_list<DeviceOut>(text);
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeListFromText);

void DecodeListFromParsedValue(benchmark::State& state) {
  const auto value = nlohmann::json::parse(reply_text());
  for (auto _ : state) {
    auto rows = json::decode_list<DeviceOut>(value);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(DecodeListFromParsedValue);

void WriteList(benchmark::State& state) {
  const auto rows = json::decode_list<DeviceOut>(reply_text()).value();
  for (auto _ : state) {
    auto text = json::write_list(rows);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(WriteList);

}  // namespace
}  // namespace brenvoly
