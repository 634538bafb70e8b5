// Cost of one runtime diagnostic record: cleaning and formatting alone, and with the append.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"

namespace {

// What the signalling pump and the front end typically report.
nlohmann::json typical_details() {
  return {
      {"peerState", "connected"},
      {"candidate_type", "relay"},
      {"local_candidate_types", {"host", "srflx", "relay"}},
      {"accessToken", "eyJhbGciOiJIUzI1NiJ9.payload.signature"},
      {"sdp", std::string(1500, 'v')},
      {"bytesReceived", 1234567},
      {"note", "Frame decode stalled for 120 ms\nretrying"},
      {"codec", {{"name", "VP8"}, {"clockRate", 90000}}},
  };
}

void CleanAndFormat(benchmark::State& state) {
  const nlohmann::json details = typical_details();
  const auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        brenvoly::runtime_diagnostic_line(now, "frontend", "peer_state_changed", "a1b2c3d4-session", details));
  }
}
BENCHMARK(CleanAndFormat);

void RecordToFile(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / "brenvoly-diagnostics-bench";
  ::setenv("LOCALAPPDATA", folder.c_str(), 1);
  const nlohmann::json details = typical_details();
  for (auto _ : state) {
    brenvoly::record_runtime_diagnostic("frontend", "peer_state_changed", "a1b2c3d4-session", details);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(RecordToFile);

}  // namespace
