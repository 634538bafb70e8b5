#include "platform/qt/framework_commands.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "platform/qt/command_bridge.h"
#include "platform/qt/permission_set.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/shell_window.h"
#include "platform/qt/window_options.h"

namespace brenvoly {
namespace {

struct Call {
  QtShell& shell;
  ShellWindow& caller;
  std::string_view command;
  const CommandArguments& arguments;
  const CommandReply& reply;
};

// Nothing when the command answers later through the call's reply.
using Answer = std::optional<CommandAnswer>;

using Handler = Answer (*)(const Call& call);

struct FrameworkCommand {
  std::string_view name;
  std::vector<ArgumentSpec> arguments;
  Handler handler;
};

unexpected<std::string> invalid_argument(const Call& call, std::string_view key, std::string_view reason) {
  return text_failure(invalid_argument_text(call.command, key, reason));
}

CommandAnswer json_answer(const nlohmann::json& value) { return value.dump(); }

// Each window command acts on the window named by its `label` argument.
using WindowAction = Answer (*)(const Call& call, ShellWindow& window);

template <WindowAction action>
Answer on_window(const Call& call) {
  const auto& label = call.arguments.get<std::string>("label");
  ShellWindow* window = call.shell.find_window(label);
  if (window == nullptr) return text_failure("window `" + label + "` not found");
  return action(call, *window);
}

const ArgumentSpec label_argument{"label", ArgumentType::text};

template <void (QWidget::*operation)()>
Answer widget_operation(const Call&, ShellWindow& window) {
  (window.*operation)();
  return null_answer();
}

template <void (ShellWindow::*operation)()>
Answer window_operation(const Call&, ShellWindow& window) {
  (window.*operation)();
  return null_answer();
}

// Answered once the window has gone, so the caller may reuse its label, or at once when the
// window-event listener keeps it (the main window hides instead).
Answer close_window(const Call& call, ShellWindow& window) {
  window.request_close(&window == &call.caller ? CloseOrigin::own_page : CloseOrigin::outside, call.reply);
  return std::nullopt;
}

Answer set_size(const Call& call, ShellWindow& window) {
  const auto width = read_extent(call.arguments.get<nlohmann::json>("width"));
  if (!width) return invalid_argument(call, "width", width.error());
  const auto height = read_extent(call.arguments.get<nlohmann::json>("height"));
  if (!height) return invalid_argument(call, "height", height.error());
  window.set_inner_size(*width, *height);
  return null_answer();
}

Answer set_position(const Call& call, ShellWindow& window) {
  const auto x = read_coordinate(call.arguments.get<nlohmann::json>("x"));
  if (!x) return invalid_argument(call, "x", x.error());
  const auto y = read_coordinate(call.arguments.get<nlohmann::json>("y"));
  if (!y) return invalid_argument(call, "y", y.error());
  window.set_position(*x, *y);
  return null_answer();
}

Answer set_always_on_top(const Call& call, ShellWindow& window) {
  window.set_always_on_top(call.arguments.get<bool>("alwaysOnTop"));
  return null_answer();
}

Answer is_minimized(const Call&, ShellWindow& window) { return flag_answer(window.isMinimized()); }
Answer is_visible(const Call&, ShellWindow& window) { return flag_answer(window.isVisible()); }
Answer title(const Call&, ShellWindow& window) { return json_string(window.windowTitle().toStdString()); }
Answer scale_factor(const Call&, ShellWindow& window) { return json_answer(window.devicePixelRatioF()); }

Answer inner_size(const Call&, ShellWindow& window) {
  const QSize size = window.physical_inner_size();
  return json_answer({{"width", size.width()}, {"height", size.height()}});
}

Answer create_window(const Call& call) {
  auto options = read_window_options(call.arguments.get<nlohmann::json>("options"));
  if (!options) return invalid_argument(call, "options", options.error());
  auto created = call.shell.create_window(*options);
  if (!created) return text_failure(created.error());
  return null_answer();
}

Answer all_windows(const Call& call) {
  nlohmann::json labels = nlohmann::json::array();
  for (const ShellWindow* window : call.shell.windows()) labels.push_back(window->label());
  return json_answer(labels);
}

// Position and size in physical pixels, with the factor that turns them into logical ones.
Answer primary_monitor(const Call&) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return json_answer(nullptr);
  const double ratio = screen->devicePixelRatio();
  const QRect area = screen->geometry();
  const auto physical = [ratio](int logical) { return std::lround(logical * ratio); };
  return json_answer({{"name", screen->name().toStdString()},
                      {"position", {{"x", physical(area.x())}, {"y", physical(area.y())}}},
                      {"size", {{"width", physical(area.width())}, {"height", physical(area.height())}}},
                      {"scaleFactor", ratio}});
}

// Event names reach scripts and logs: the same characters as window labels.
Answer listen(const Call& call) {
  const auto& event = call.arguments.get<std::string>("event");
  if (!valid_window_label(event)) {
    return invalid_argument(call, "event", "event names hold only letters, digits, '-', '/', ':' and '_'");
  }
  const auto handler = call.arguments.get<std::uint32_t>("handler");
  call.caller.bridge().add_listener(handler, event);
  return json_answer(handler);
}

Answer unlisten(const Call& call) {
  call.caller.bridge().remove_listener(call.arguments.get<std::uint32_t>("eventId"));
  return null_answer();
}

Answer open_url(const Call& call) {
  const QUrl url(QString::fromStdString(call.arguments.get<std::string>("url")), QUrl::StrictMode);
  const std::string normalized = url.toString(QUrl::FullyEncoded).toStdString();
  if (!url.isValid() || !opener_url_allowed(normalized)) {
    return text_failure("the opener is not allowed to open `" + call.arguments.get<std::string>("url") + "`");
  }
  if (!QDesktopServices::openUrl(url)) return text_failure("no application could open `" + normalized + "`");
  return null_answer();
}

const std::vector<FrameworkCommand>& framework_commands() {
  using enum ArgumentType;
  static const std::vector<FrameworkCommand> commands = {
      {"plugin:webview|create_webview_window", {{"options", json_value}}, create_window},
      {"plugin:window|get_all_windows", {}, all_windows},
      {"plugin:window|show", {label_argument}, on_window<widget_operation<&QWidget::show>>},
      {"plugin:window|hide", {label_argument}, on_window<widget_operation<&QWidget::hide>>},
      {"plugin:window|close", {label_argument}, on_window<close_window>},
      {"plugin:window|set_focus", {label_argument}, on_window<window_operation<&ShellWindow::take_focus>>},
      {"plugin:window|center", {label_argument}, on_window<window_operation<&ShellWindow::center_on_screen>>},
      {"plugin:window|minimize", {label_argument}, on_window<widget_operation<&QWidget::showMinimized>>},
      {"plugin:window|unminimize", {label_argument}, on_window<window_operation<&ShellWindow::unminimize>>},
      {"plugin:window|is_minimized", {label_argument}, on_window<is_minimized>},
      {"plugin:window|is_visible", {label_argument}, on_window<is_visible>},
      {"plugin:window|title", {label_argument}, on_window<title>},
      {"plugin:window|inner_size", {label_argument}, on_window<inner_size>},
      {"plugin:window|scale_factor", {label_argument}, on_window<scale_factor>},
      {"plugin:window|set_size", {label_argument, {"width", json_value}, {"height", json_value}}, on_window<set_size>},
      {"plugin:window|set_position", {label_argument, {"x", json_value}, {"y", json_value}}, on_window<set_position>},
      {"plugin:window|set_always_on_top", {label_argument, {"alwaysOnTop", flag}}, on_window<set_always_on_top>},
      {"plugin:window|primary_monitor", {}, primary_monitor},
      {"plugin:event|listen", {{"event", text}, {"handler", u32}}, listen},
      {"plugin:event|unlisten", {{"event", text}, {"eventId", u32}}, unlisten},
      {"plugin:opener|open_url", {{"url", text}}, open_url},
  };
  return commands;
}

}  // namespace

void run_framework_command(QtShell& shell, ShellWindow& caller, std::string_view command, nlohmann::json arguments,
                           const CommandReply& reply) {
  const auto& commands = framework_commands();
  const auto found = std::ranges::find(commands, command, &FrameworkCommand::name);
  const Answer answer = [&]() -> Answer {
    if (found == commands.end()) return text_failure("command `" + std::string(command) + "` not found");
    const auto resolved = resolve_arguments(command, found->arguments, std::move(arguments));
    if (!resolved) return text_failure(resolved.error());
    return found->handler(Call{shell, caller, command, *resolved, reply});
  }();
  if (!answer) return;
  if (*answer) {
    reply.resolve(**answer);
  } else {
    reply.reject(answer->error());
  }
}

}  // namespace brenvoly
