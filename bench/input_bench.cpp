// One controller input event from the command's argument JSON (as the shell hands it over)
// to its injection through XTest, synced with a private X server. Goal: well under 1 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_table.h"
#include "control/input_state.h"
#include "platform/x11/xtest_input_sink.h"
#include "support/xvfb_server.h"

namespace {

using namespace brenvoly;

// One server for the whole run; started on first use.
XvfbServer& server() {
  static XvfbServer running = [] {
    auto started = XvfbServer::start({.width = 1920, .height = 1080});
    if (!started) {
      std::fprintf(stderr, "cannot start Xvfb: %s\n", started.error().c_str());
      std::exit(1);
    }
    return std::move(*started);
  }();
  return running;
}

// Every pointer move passes the pacing: its clock moves 8 ms per reading.
class InjectionFixture {
 public:
  InjectionFixture() : sink_(server().display_name()), input_([this] { return now_ += pointer_move_interval; }) {
    input_.attach(sink_);
  }

  // From the argument text to the injected event; fails the run on any error.
  void inject(const std::string& arguments_json) {
    const auto arguments = nlohmann::json::parse(arguments_json);
    const auto resolved = resolve_arguments(entry_.name, entry_.parameters, arguments);
    if (!resolved) abort_with(resolved.error());
    const auto applied = apply_control_event(input_, resolved->get<ControlEvent>("event"),
                                             {.session_id = resolved->get<std::string>("sessionId")});
    if (!applied) abort_with(applied.error().message());
  }

 private:
  [[noreturn]] static void abort_with(const std::string& text) {
    std::fprintf(stderr, "injection failed: %s\n", text.c_str());
    std::abort();
  }

  const CommandEntry& entry_ = *find_command("desktop_control_input");
  XTestInputSink sink_;
  std::chrono::steady_clock::time_point now_{};
  InputState input_;
};

std::string arguments_with(const std::string& event) { return R"({"sessionId":"s-1","event":)" + event + "}"; }

void KeyEvent(benchmark::State& state) {
  InjectionFixture fixture;
  const std::string press = arguments_with(R"({"kind":"key","code":"KeyA","down":true})");
  const std::string release = arguments_with(R"({"kind":"key","code":"KeyA","down":false})");
  bool down = false;
  for (auto _ : state) {
    fixture.inject((down = !down) ? press : release);
  }
}
BENCHMARK(KeyEvent)->Unit(benchmark::kMicrosecond);

void PointerMove(benchmark::State& state) {
  InjectionFixture fixture;
  const std::string left = arguments_with(R"({"kind":"pointer_move","x":0.25,"y":0.5,"monitor_id":"screen:0:0"})");
  const std::string right = arguments_with(R"({"kind":"pointer_move","x":0.75,"y":0.5,"monitor_id":"screen:0:0"})");
  bool at_left = false;
  for (auto _ : state) {
    fixture.inject((at_left = !at_left) ? left : right);
  }
}
BENCHMARK(PointerMove)->Unit(benchmark::kMicrosecond);

void WheelNotch(benchmark::State& state) {
  InjectionFixture fixture;
  const std::string away = arguments_with(R"({"kind":"wheel","delta_x":0,"delta_y":120})");
  const std::string back = arguments_with(R"({"kind":"wheel","delta_x":0,"delta_y":-120})");
  bool turned = false;
  for (auto _ : state) {
    fixture.inject((turned = !turned) ? away : back);
  }
}
BENCHMARK(WheelNotch)->Unit(benchmark::kMicrosecond);

// How long a release of everything held takes while several senders keep injecting into the
// same X server, as a flood from a controller does: it waits for at most the one event being
// injected, never for those waiting behind it. Goal: well under 100 ms.
void ReleaseAllWithQueuedSenders(benchmark::State& state) {
  XTestInputSink sink(server().display_name());
  InputState input;
  input.attach(sink);
  std::atomic<bool> sending{true};
  std::atomic<std::uint64_t> sent{0};
  std::vector<std::jthread> senders;
  for (int i = 0; i < state.range(0); ++i) {
    senders.emplace_back([&] {
      const std::vector<ControlEvent> events{Key{"KeyA", true}, Wheel{.delta_x = 0, .delta_y = 120}, Key{"KeyA", false},
                                             Wheel{.delta_x = 0, .delta_y = -120}};
      for (std::size_t n = 0; sending; ++n) {
        const InputArrival arrival{.session_id = "s-1", .release_generation = input.release_generation};
        (void)apply_control_event(input, events[n % events.size()], arrival);
        ++sent;
      }
    });
  }
  for (auto _ : state) {
    // The senders get going between releases; only the release is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto asked = std::chrono::steady_clock::now();
    release_all_input(input);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
  }
  sending = false;
  senders.clear();
  state.counters["events_sent"] = static_cast<double>(sent);
}
BENCHMARK(ReleaseAllWithQueuedSenders)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
