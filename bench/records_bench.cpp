// Reading a reply of 1,000 connection requests and writing it back for the front end, against a
// plain nlohmann parse and dump of the same text. RequestListCompared runs both in turn in the
// same iterations and reports each one's time per round trip and their ratio (ours / nlohmann).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "remote_api/request_records.h"

namespace brenvoly {
namespace {

std::string request_list_text() {
  std::vector<RequestOut> requests;
  requests.reserve(1000);
  for (int i = 0; i < 1000; ++i) {
    const auto n = std::to_string(i);
    const bool answered = i % 3 == 0;
    requests.push_back({
        .request_id = "req-" + n + "-8c41f0d2",
        .requester = {"Student \"" + n + "\" M\xC3\xBCller",
                      i % 2 == 0 ? std::optional<std::string>("usr-" + n) : std::nullopt},
        .requesting_device = {"4" + std::string(8 - n.size(), '0') + n, "Laptop " + n, "windows", "10.0.22631",
                              "0.1.0"},
        .requested_mode = i % 4 == 0 ? "files" : "desktop",
        .requested_permissions = {"screen_view", "remote_input"},
        .granted_permissions = answered ? std::optional<std::vector<std::string>>({"screen_view"}) : std::nullopt,
        .status = answered ? "approved" : "pending",
        .session_id = answered ? std::optional<std::string>("ses-" + n) : std::nullopt,
        .expires_at = "2024-05-01T12:05:00Z",
        .responded_at = answered ? std::optional<std::string>("2024-05-01T12:01:00Z") : std::nullopt,
        .created_at = "2024-05-01T12:00:00Z",
    });
  }
  return reply_request_list(requests);
}

const std::string& reply_text() {
  static const std::string text = request_list_text();
  return text;
}

std::string round_trip_ours(const std::string& text) { return reply_request_list(parse_request_list(text).value()); }

std::string round_trip_nlohmann(const std::string& text) { return nlohmann::json::parse(text).dump(); }

void RequestListOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(round_trip_ours(reply_text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply_text().size()));
}
BENCHMARK(RequestListOurs)->Unit(benchmark::kMicrosecond);

void RequestListNlohmann(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(round_trip_nlohmann(reply_text()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply_text().size()));
}
BENCHMARK(RequestListNlohmann)->Unit(benchmark::kMicrosecond);

template <class F>
std::chrono::duration<double, std::micro> timed(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(work());
  return std::chrono::steady_clock::now() - start;
}

void RequestListCompared(benchmark::State& state) {
  std::chrono::duration<double, std::micro> ours{}, nlohmann{};
  for (auto _ : state) {
    ours += timed([] { return round_trip_ours(reply_text()); });
    nlohmann += timed([] { return round_trip_nlohmann(reply_text()); });
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["ours_us"] = ours.count() / rounds;
  state.counters["nlohmann_us"] = nlohmann.count() / rounds;
  state.counters["ratio"] = ours.count() / nlohmann.count();
}
BENCHMARK(RequestListCompared)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brenvoly
