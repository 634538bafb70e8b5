// Cost of dispatching one command: a synchronous one answered on the calling thread, and the
// round trip of an asynchronous one through the run-time.
#include <benchmark/benchmark.h>

#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/dispatch_command.h"
#include "platform/memory/recording_app.h"

namespace {

using brenvoly::CommandCall;
using brenvoly::CommandReply;

void SyncCommand(benchmark::State& state) {
  brenvoly::RecordingApp app;
  for (auto _ : state) {
    std::string answer;
    brenvoly::dispatch_command(
        app, CommandCall{"desktop_capture_metrics", "main", nlohmann::json::object(),
                         CommandReply([&](CommandReply::Outcome, std::string json) { answer = std::move(json); })});
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(SyncCommand);

void AsyncCommandRoundTrip(benchmark::State& state) {
  brenvoly::RecordingApp app;
  for (auto _ : state) {
    // Shared with the reply, which may still be finishing set_value when get() returns.
    auto answered = std::make_shared<std::promise<std::string>>();
    auto answer = answered->get_future();
    brenvoly::dispatch_command(app, CommandCall{"auth_login",
                                                "main",
                                                {{"email", "ada@example.test"}, {"password", "pw"}},
                                                CommandReply([answered](CommandReply::Outcome, std::string json) {
                                                  answered->set_value(std::move(json));
                                                })});
    benchmark::DoNotOptimize(answer.get());
  }
}
BENCHMARK(AsyncCommandRoundTrip);

}  // namespace
