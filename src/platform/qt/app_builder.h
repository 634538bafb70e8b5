#pragma once
// The desktop framework's application builder: collects the services, the command handler,
// the setup hook and the window-event listener, then runs the application with its context.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lib/expected.h"
#include "platform/qt/app_context.h"
#include "platform/qt/qt_shell.h"

namespace brenvoly {

class IconsAndTray;

class ApplicationBuilder {
 public:
  using SecondInstanceHandler = std::function<void(AppHandle&, std::span<const std::string> arguments)>;
  using CommandHandler = std::function<bool(AppHandle&, CommandCall)>;
  using SetupHook = std::function<expected<void, std::string>(AppHandle&, IconsAndTray&)>;
  using WindowEventListener = std::function<void(AppHandle&, WindowEvent&)>;
  using TerminationHandler = std::function<void(AppHandle&)>;

  // A later launch hands its arguments to `handler` in this instance and ends.
  ApplicationBuilder& single_instance(SecondInstanceHandler handler);
  // Start at sign-in runs this program with `launch_arguments`.
  ApplicationBuilder& autostart(std::vector<std::string> launch_arguments);
  ApplicationBuilder& manage(std::unique_ptr<ManagedStates> states);
  // Links meant for a new window open in the system's default handler.
  ApplicationBuilder& link_opener();
  ApplicationBuilder& invoke_handler(CommandHandler handler);
  ApplicationBuilder& setup(SetupHook hook);
  ApplicationBuilder& on_window_event(WindowEventListener listener);
  // SIGTERM, SIGINT and SIGHUP call `handler` on the main thread instead of ending the
  // process; taken over once the web engine, which resets them, has started.
  ApplicationBuilder& on_termination_signal(TerminationHandler handler);

  // Creates the main window, calls the setup hook and runs the event loop; the result is the
  // exit code. A second launch returns 0 once it has handed over. `argc` and `argv` go to
  // the toolkit and must outlive the call.
  int run(const AppContext& context, int& argc, char** argv);

 private:
  SecondInstanceHandler second_instance_;
  std::vector<std::string> autostart_arguments_;
  SetupHook setup_;
  TerminationHandler termination_handler_;
  ShellServices services_;
};

}  // namespace brenvoly
