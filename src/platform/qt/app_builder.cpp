#include "platform/qt/app_builder.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <filesystem>

#include "lib/managed_states.h"
#include "platform/command_line.h"
#include "platform/linux/xdg_autostart.h"
#include "platform/qt/asset_scheme.h"
#include "platform/qt/fatal_error.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray.h"
#include "platform/qt/single_instance.h"
#include "platform/qt/termination_signals.h"
#include "platform/qt/web_view_rendering.h"

namespace brenvoly {
namespace {

// A hidden or covered window keeps full timer speed (a sharing window must keep sending
// frames), and WebRTC offers its real local addresses, so peers need no multicast DNS.
void add_web_view_flags() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += " --disable-background-timer-throttling --disable-features=WebRtcHideLocalIpsWithMdns";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

// The name of the OpenGL driver the windows would draw with; empty when OpenGL is unusable.
std::string opengl_renderer() {
  QOpenGLContext* context = QOpenGLContext::globalShareContext();
  QOffscreenSurface surface;
  surface.create();
  if (!context || !context->makeCurrent(&surface)) return {};
  const auto* name = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
  std::string renderer = name ? name : "";
  context->doneCurrent();
  return renderer;
}

// Before the first web view; a backend the user chose stands. Set through the API, not the
// environment, so that programs the app opens keep their own drawing.
void choose_web_view_rendering() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) return;
  const std::string renderer = opengl_renderer();
  if (renderer.empty() || is_software_rasterizer(renderer)) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

WindowOptions configured_window(const WindowConfig& config) {
  WindowOptions options;
  options.label = std::string(config.label);
  options.title = std::string(config.title);
  options.width = config.width;
  options.height = config.height;
  options.min_width = config.min_width;
  options.min_height = config.min_height;
  options.center = config.centered;
  return options;
}

HandOver this_launch() {
  std::error_code ignored;
  return HandOver{process_command_line(), std::filesystem::current_path(ignored).string()};
}

[[noreturn]] void running_failed(std::string_view reason) {
  fatal_error("running the application failed: " + std::string(reason));
}

}  // namespace

ApplicationBuilder& ApplicationBuilder::single_instance(SecondInstanceHandler handler) {
  second_instance_ = std::move(handler);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::autostart(std::vector<std::string> launch_arguments) {
  autostart_arguments_ = std::move(launch_arguments);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::manage(std::unique_ptr<ManagedStates> states) {
  services_.states = std::move(states);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::link_opener() {
  services_.link_opener = true;
  return *this;
}

ApplicationBuilder& ApplicationBuilder::invoke_handler(CommandHandler handler) {
  services_.command_handler = std::move(handler);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::on_window_event(WindowEventListener listener) {
  services_.window_event_listener = std::move(listener);
  return *this;
}

ApplicationBuilder& ApplicationBuilder::on_termination_signal(TerminationHandler handler) {
  termination_handler_ = std::move(handler);
  return *this;
}

int ApplicationBuilder::run(const AppContext& context, int& argc, char** argv) {
  if (!services_.states || !services_.command_handler || !services_.window_event_listener) {
    running_failed("the builder lacks the managed states, the command handler or the window-event listener");
  }
  add_web_view_flags();
  register_app_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(to_qstring(context.identifier));
  QApplication::setApplicationVersion(to_qstring(context.version));
  // The tray keeps the program running with every window hidden or closed.
  QApplication::setQuitOnLastWindowClosed(false);
  choose_web_view_rendering();

  std::unique_ptr<SingleInstanceServer> instance;
  if (second_instance_) {
    auto claim = claim_single_instance(context.identifier, this_launch());
    if (!claim) running_failed(claim.error());
    if (!*claim) return 0;
    instance = std::move(*claim);
  }

  std::error_code unreadable;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", unreadable);
  if (unreadable) running_failed("this program's own path is unknown: " + unreadable.message());
  services_.autostart = std::make_unique<XdgAutostart>(std::move(executable), autostart_arguments_);

  QtShell shell(context, std::move(services_));
  if (instance) {
    instance->set_handler([this, &shell](const HandOver& hand_over) { second_instance_(shell, hand_over.arguments); });
  }
  if (auto created = shell.create_window(configured_window(context.main_window)); !created) {
    running_failed(created.error());
  }
  if (setup_) {
    if (auto set_up = setup_(shell, shell.tray()); !set_up) fatal_error("the setup hook failed: " + set_up.error());
  }
  std::unique_ptr<TerminationSignals> termination;
  if (termination_handler_) {
    auto installed = TerminationSignals::install([this, &shell] { termination_handler_(shell); });
    if (!installed) running_failed(installed.error());
    termination = std::move(*installed);
  }
  return QApplication::exec();
}

}  // namespace brenvoly
