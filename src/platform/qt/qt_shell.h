#pragma once
// The running application as the core sees it (AppHandle): the windows by label, events to
// their pages, the exit, the platform layers and the managed states. Lives on the main
// thread for the whole event loop; windows are used from there only, while events and the
// exit may be asked for from any thread.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/app_handle.h"
#include "platform/autostart.h"
#include "platform/qt/app_context.h"
#include "platform/qt/window_options.h"

class QWebEngineProfile;

namespace brenvoly {

class AssetSchemeHandler;
class QtTray;
class ShellWindow;
class WindowEvent;
struct CommandCall;

// What the application builder configured.
struct ShellServices {
  std::function<bool(AppHandle&, CommandCall)> command_handler;
  std::function<void(AppHandle&, WindowEvent&)> window_event_listener;
  bool link_opener = false;
  std::unique_ptr<Autostart> autostart;
  std::unique_ptr<ManagedStates> states;
};

class QtShell final : public QObject, public AppHandle {
  Q_OBJECT

 public:
  QtShell(const AppContext& context, ShellServices services);
  ~QtShell() override;

  std::shared_ptr<Window> window(std::string_view label) override;
  expected<void, std::string> emit_to_all(std::string_view event, std::string_view payload_json) override;
  void exit(int code) override;
  Autostart& autostart() override { return *services_.autostart; }
  CredentialStore& credential_store() override { return *credentials_; }
  InputSink& input_sink() override { return *input_sink_; }
  ManagedStates& states() override { return *services_.states; }
  Runtime& runtime() override { return *runtime_; }
  ScreenSource& screen_source() override { return *screen_source_; }
  bool tray_available() override;

  QtTray& tray() { return *tray_; }

  // The window loads the app's entry page; a label already in use is refused.
  expected<ShellWindow*, std::string> create_window(const WindowOptions& options);
  ShellWindow* find_window(std::string_view label) const;
  // In creation order.
  const std::vector<ShellWindow*>& windows() const { return windows_; }

  // Called by the windows.
  void run_call(ShellWindow& window, int call_id, std::string command, std::string arguments_json);
  // Asks the window-event listener; true when the window may close.
  bool close_requested(ShellWindow& window);
  // Tells the window-event listener that the window's page is gone; true when the window is to
  // close.
  bool page_lost(ShellWindow& window);
  void forget_window(ShellWindow& window);

 private:
  // Runs `task` on the main thread: at once when called there, else queued.
  void on_main_thread(std::function<void()> task);

  const AppContext context_;
  // Before the states: a running capture uses it until DesktopState stops it.
  std::unique_ptr<ScreenSource> screen_source_;
  // Before the states: the input state releases held input into it when it goes.
  std::unique_ptr<InputSink> input_sink_;
  ShellServices services_;
  std::unique_ptr<CredentialStore> credentials_;
  QWebEngineProfile* profile_;
  AssetSchemeHandler* asset_handler_;
  std::unique_ptr<QtTray> tray_;
  std::vector<ShellWindow*> windows_;
  std::uint64_t next_window_serial_ = 1;
  // Last in, first out: its tasks stop before anything they use goes away.
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace brenvoly
