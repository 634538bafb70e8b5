#include "platform/qt/app_run.h"

#include "commands/dispatch_command.h"
#include "lib/host_lifecycle.h"
#include "lib/managed_states.h"
#include "lib/session_page_loss.h"
#include "lib/window_event.h"
#include "lib/setup_app.h"
#include "platform/command_line.h"
#include "platform/qt/app_builder.h"
#include "platform/qt/context_thread.h"

namespace brenvoly {

int run(int& argc, char** argv) {
  ApplicationBuilder builder;
  builder.single_instance(on_second_instance)
      .autostart({std::string(host_background_argument)})
      .manage(std::make_unique<ManagedStates>())
      .link_opener()
      .invoke_handler(dispatch_command)
      .setup([](AppHandle& app, IconsAndTray& shell) { return setup_app(app, shell, process_command_line()); })
      .on_window_event([](AppHandle& app, WindowEvent& event) {
        on_main_window_event(app, event);
        on_session_window_event(app, event);
      })
      .on_termination_signal([](AppHandle& app) { request_explicit_exit(app, termination_signal_source); });
  const AppContext context = build_app_context_on_thread(embedded_assets());
  return builder.run(context, argc, argv);
}

}  // namespace brenvoly
