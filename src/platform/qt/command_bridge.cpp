#include "platform/qt/command_bridge.h"

#include <algorithm>

#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_text.h"

namespace brenvoly {

CommandBridge::CommandBridge(ShellWindow& window, QtShell& shell) : window_(window), shell_(shell) {}

void CommandBridge::invoke(int call_id, const QString& command, const QString& arguments_json) {
  shell_.run_call(window_, call_id, command.toStdString(), arguments_json.toStdString());
}

void CommandBridge::answer(int call_id, bool succeeded, std::string_view json) {
  emit replied(call_id, succeeded, to_qstring(json));
}

void CommandBridge::add_listener(std::uint32_t listener_id, std::string event) {
  listeners_[listener_id] = std::move(event);
}

void CommandBridge::remove_listener(std::uint32_t listener_id) { listeners_.erase(listener_id); }

bool CommandBridge::listens_for(std::string_view event) const {
  return std::ranges::any_of(listeners_, [&](const auto& entry) { return entry.second == event; });
}

void CommandBridge::deliver_event(std::string_view event, std::string_view payload_json) {
  if (listens_for(event)) emit eventEmitted(to_qstring(event), to_qstring(payload_json));
}

}  // namespace brenvoly
