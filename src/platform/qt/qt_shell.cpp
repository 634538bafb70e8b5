#include "platform/qt/qt_shell.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QThread>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "commands/argument_text.h"
#include "commands/command_answer.h"
#include "commands/command_call.h"
#include "control/input_sink.h"
#include "lib/build_config.h"
#include "lib/managed_states.h"
#include "lib/runtime.h"
#include "lib/window_event.h"
#include "platform/app_paths.h"
#include "platform/keyring_profile.h"
#include "platform/linux/secret_service_store.h"
#include "platform/qt/asset_scheme.h"
#include "platform/qt/bootstrap_script.h"
#include "platform/qt/command_bridge.h"
#include "platform/qt/fatal_error.h"
#include "platform/qt/framework_commands.h"
#include "platform/qt/permission_set.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray.h"
#include "platform/qt/shell_window.h"
#include "platform/x11/x11_screen_source.h"

namespace brenvoly {
namespace {

// The core's view of a shell window; it may outlive the window it stands for.
class WindowHandle final : public Window {
 public:
  WindowHandle(QtShell& shell, std::string label) : shell_(shell), label_(std::move(label)) {}

  std::string label() const override { return label_; }
  WindowResult show() override {
    return act([](ShellWindow& window) { window.show(); });
  }
  WindowResult hide() override {
    return act([](ShellWindow& window) { window.hide(); });
  }
  WindowResult minimize() override {
    return act([](ShellWindow& window) { window.showMinimized(); });
  }
  WindowResult unminimize() override {
    return act([](ShellWindow& window) { window.unminimize(); });
  }
  WindowResult set_focus() override {
    return act([](ShellWindow& window) { window.take_focus(); });
  }

 private:
  template <class Operation>
  WindowResult act(Operation operation) {
    ShellWindow* window = shell_.find_window(label_);
    if (window == nullptr) return unexpected("window `" + label_ + "` no longer exists");
    operation(*window);
    return {};
  }

  QtShell& shell_;
  const std::string label_;
};

QUrl entry_page_url(const AppContext& context) {
  QUrl url;
  url.setScheme(to_qstring(app_url_scheme));
  url.setHost(to_qstring(app_url_host));
  url.setPath(QStringLiteral("/") + to_qstring(context.main_window.page));
  return url;
}

// Development builds bind their keyring items to the profile folder. Without its id the app
// does not start: any other id would leave the profile's saved sign-in and device behind.
std::unique_ptr<SecretServiceStore> make_credential_store() {
  if (!build::keyring_per_profile) return std::make_unique<SecretServiceStore>();
  auto folder = app_config_folder();
  if (!folder) fatal_error("the keyring profile file has no folder: " + folder.error());
  auto profile = keyring_profile_id(*folder);
  if (!profile) fatal_error(profile.error());
  return std::make_unique<SecretServiceStore>(std::move(*profile));
}

}  // namespace

QtShell::QtShell(const AppContext& context, ShellServices services)
    : context_(context),
      screen_source_(std::make_unique<X11ScreenSource>()),
      input_sink_(make_platform_input_sink()),
      services_(std::move(services)),
      credentials_(make_credential_store()),
      profile_(new QWebEngineProfile(to_qstring(context.identifier))),
      asset_handler_(new AssetSchemeHandler(*context.assets, this)),
      tray_(std::make_unique<QtTray>(*this)),
      runtime_(std::make_unique<Runtime>()) {
  services_.states->input.attach(*input_sink_);
  profile_->installUrlSchemeHandler(to_qbytes(app_url_scheme), asset_handler_);
  // Session video starts from script, as in any desktop web view.
  profile_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  // Copy buttons write the clipboard. Pages never leave the app's own origin (the page refuses
  // any other navigation), so this reaches our own content only; reading it stays refused.
  profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
}

QtShell::~QtShell() {
  runtime_.reset();
  // Pages go before the profile they were made with.
  while (!windows_.empty()) delete windows_.back();
  tray_.reset();
  delete profile_;
}

std::shared_ptr<Window> QtShell::window(std::string_view label) {
  if (find_window(label) == nullptr) return nullptr;
  return std::make_shared<WindowHandle>(*this, std::string(label));
}

expected<void, std::string> QtShell::emit_to_all(std::string_view event, std::string_view payload_json) {
  on_main_thread([this, event = std::string(event), payload = std::string(payload_json)] {
    for (ShellWindow* window : windows_) window->bridge().deliver_event(event, payload);
  });
  return {};
}

bool QtShell::tray_available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtShell::exit(int code) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

expected<ShellWindow*, std::string> QtShell::create_window(const WindowOptions& options) {
  if (find_window(options.label) != nullptr) {
    return unexpected("a window with the label `" + options.label + "` already exists");
  }
  auto* window = new ShellWindow(*this, next_window_serial_++, options, *profile_,
                                 bootstrap_script_source(options.label, services_.link_opener),
                                 entry_page_url(context_));
  windows_.push_back(window);
  return window;
}

ShellWindow* QtShell::find_window(std::string_view label) const {
  const auto found = std::ranges::find(windows_, label, &ShellWindow::label);
  return found == windows_.end() ? nullptr : *found;
}

void QtShell::run_call(ShellWindow& window, int call_id, std::string command, std::string arguments_json) {
  CommandReply reply([this, serial = window.serial(), generation = window.page_generation(), call_id](
                         CommandReply::Outcome outcome, std::string json) {
    on_main_thread([this, serial, generation, call_id, outcome, json = std::move(json)] {
      const auto found = std::ranges::find(windows_, serial, &ShellWindow::serial);
      if (found == windows_.end() || (*found)->page_generation() != generation) return;
      (*found)->bridge().answer(call_id, outcome == CommandReply::Outcome::resolved, json);
    });
  });

  if (auto access = check_command_access(command, {window.label(), window.shows_app_content()}); !access) {
    reply.reject(json_string(access.error()));
    return;
  }
  auto arguments = read_argument_text(command, arguments_json);
  if (!arguments) {
    reply.reject(json_string(arguments.error()));
    return;
  }
  if (is_framework_command(command)) {
    run_framework_command(*this, window, command, std::move(*arguments), reply);
    return;
  }
  const CommandReply unanswered = reply;
  if (!services_.command_handler(*this,
                                 CommandCall{command, window.label(), std::move(*arguments), std::move(reply)})) {
    unanswered.reject(json_string("command `" + command + "` not found"));
  }
}

bool QtShell::close_requested(ShellWindow& window) {
  WindowEvent event(window.label(), WindowEventKind::close_requested);
  services_.window_event_listener(*this, event);
  return !event.close_prevented();
}

bool QtShell::page_lost(ShellWindow& window) {
  WindowEvent event(window.label(), WindowEventKind::page_lost);
  services_.window_event_listener(*this, event);
  return event.close_wanted();
}

void QtShell::forget_window(ShellWindow& window) { std::erase(windows_, &window); }

void QtShell::on_main_thread(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
  } else {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
  }
}

}  // namespace brenvoly
