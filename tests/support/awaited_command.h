#pragma once
// A command called the way the front end calls it, its answer awaited on the test's thread.
// Failures throw rather than use test assertions, so benchmarks can call these too.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/answer_recorder.h"
#include "lib/app_handle.h"
#include "support/patience.h"

namespace brenvoly {

// The answer, resolved or rejected; throws when the command is unknown or not answered in time.
Answer awaited_answer(AppHandle& app, std::string name, nlohmann::json arguments = nlohmann::json::object(),
                      std::chrono::milliseconds timeout = patience);

// A resolved answer as JSON; throws when it was rejected.
nlohmann::json call_resolved(AppHandle& app, std::string name, nlohmann::json arguments = nlohmann::json::object());

// A rejected answer (the error) as JSON; throws when it was resolved.
nlohmann::json call_rejected(AppHandle& app, std::string name, nlohmann::json arguments = nlohmann::json::object());

}  // namespace brenvoly
