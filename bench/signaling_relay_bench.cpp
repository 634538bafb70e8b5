// Relay throughput: messages per second from one back end's front-end commands through its pump,
// the service stand-in and the other back end's pump, fetched there by remote_signaling_receive.
// Starts the stand-in itself (it needs node and `npm run build` in devservice/); prints figures
// only. Each iteration sends a burst of ICE candidates from the controller and waits until the
// host has fetched them all.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/memory/recording_app.h"
#include "signaling_e2e/stand_in_world.h"
#include "support/awaited_command.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;

constexpr int burst = 32;  // half the outbound queue: the sender never waits for room

struct RelayWorld {
  ScopedUserFolders folders;
  std::unique_ptr<StandInWorld> world;
  RecordingApp host;
  RecordingApp controller;
  std::string session_id;
  json candidate;

  bool start() {
    const auto entry = DevserviceProcess::entry_point();
    if (!entry) return false;
    world = std::make_unique<StandInWorld>(*entry);
    std::random_device random;
    world->sign_up_and_in(host, "bench-host-" + std::to_string(random()) + "@example.test");
    world->sign_up_and_in(controller, "bench-controller-" + std::to_string(random()) + "@example.test");
    session_id = world->approved_session(host, controller, {"screen_view", "remote_input"});
    call_resolved(host, "remote_signaling_start", {{"sessionId", session_id}});
    call_resolved(controller, "remote_signaling_start", {{"sessionId", session_id}});
    candidate = {{"type", "ice_candidate"},
                 {"session_id", session_id},
                 {"payload", {{"candidate", "candidate:1 1 udp 2122260223 10.0.0.1 50000 typ host"}, {"sdpMid", "0"}}}};
    return true;
  }

  ~RelayWorld() {
    if (!world) return;
    try {
      call_resolved(controller, "remote_signaling_stop");
      call_resolved(host, "remote_signaling_stop");
    } catch (...) {
    }
  }
};

RelayWorld* relay_world() {
  static std::unique_ptr<RelayWorld> instance = [] {
    auto world = std::make_unique<RelayWorld>();
    try {
      if (!world->start()) return std::unique_ptr<RelayWorld>();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "relay world: %s\n", error.what());
      return std::unique_ptr<RelayWorld>();
    }
    return world;
  }();
  return instance.get();
}

void BM_RelayControllerToHost(benchmark::State& state) {
  RelayWorld* world = relay_world();
  if (world == nullptr) {
    state.SkipWithError("the service stand-in could not be started (node and devservice/dist needed)");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < burst; ++i) call_resolved(world->controller, "remote_signaling_send", {{"message", world->candidate}});
    int received = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (received < burst && std::chrono::steady_clock::now() < deadline) {
      if (call_resolved(world->host, "remote_signaling_receive").is_null()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      } else {
        ++received;
      }
    }
    if (received < burst) {
      state.SkipWithError("messages were lost on the way");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * burst);
  state.SetLabel("messages through both pumps and the stand-in");
}
BENCHMARK(BM_RelayControllerToHost)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// One round trip: the controller sends, the host answers as soon as it has fetched the message.
void BM_RelayRoundTrip(benchmark::State& state) {
  RelayWorld* world = relay_world();
  if (world == nullptr) {
    state.SkipWithError("the service stand-in could not be started (node and devservice/dist needed)");
    return;
  }
  const auto wait_for_one = [](AppHandle& app) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!call_resolved(app, "remote_signaling_receive").is_null()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
  };
  for (auto _ : state) {
    call_resolved(world->controller, "remote_signaling_send", {{"message", world->candidate}});
    if (!wait_for_one(world->host)) {
      state.SkipWithError("lost");
      return;
    }
    call_resolved(world->host, "remote_signaling_send", {{"message", world->candidate}});
    if (!wait_for_one(world->controller)) {
      state.SkipWithError("lost");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_RelayRoundTrip)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
}  // namespace brenvoly
