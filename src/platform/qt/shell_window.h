#pragma once
// One application window: a web view on the app's front end, its command bridge, and the
// window operations that the shell and the page's framework commands use.

#include <QSize>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_call.h"
#include "platform/qt/window_options.h"

class QTimer;
class QWebEngineProfile;
class QWebEngineView;

namespace brenvoly {

class CommandBridge;
class QtShell;
class ShellPage;

// Sent to a page that listens for it when its window is asked to close from outside; the page
// finishes its clean-up and then closes its own window.
inline constexpr std::string_view close_requested_event = "window-close-requested";
// How long the window waits for such a page: a hung or crashed one never keeps it open.
inline constexpr std::chrono::milliseconds close_grace_time{2500};

// Who asks a window to close: its own page (done with its clean-up), or anyone else (another
// window's page, the window manager).
enum class CloseOrigin { own_page, outside };

class ShellWindow final : public QWidget {
  Q_OBJECT

 public:
  // `serial` tells this window apart from an earlier one with the same label; `bootstrap` is
  // the script that runs before the page's own; `page` the URL to load.
  ShellWindow(QtShell& shell, std::uint64_t serial, const WindowOptions& options, QWebEngineProfile& profile,
              const QString& bootstrap, const QUrl& page);
  ~ShellWindow() override;

  const std::string& label() const { return label_; }
  std::uint64_t serial() const { return serial_; }
  // Changes whenever the page starts loading anew: replies to an older page are dropped.
  std::uint64_t page_generation() const { return page_generation_; }
  CommandBridge& bridge() { return *bridge_; }
  // True while the page shows the app's own content.
  bool shows_app_content() const;

  // Window operations; sizes and positions in logical pixels.
  void take_focus();
  void unminimize();
  void center_on_screen();
  void set_inner_size(double width, double height);
  void set_position(double x, double y);
  void set_always_on_top(bool on_top);
  // In physical pixels, as the page's framework API reports them.
  QSize physical_inner_size() const;

  // Closes the window unless the window-event listener keeps it open. A request from outside
  // first gives a page that listens for it up to the grace time to close its window itself;
  // further requests meanwhile only wait. `answer` resolves once the window has gone or stays.
  void request_close(CloseOrigin origin, std::optional<CommandReply> answer = std::nullopt);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Closing { no, waiting_for_page, closing };

  // The page crashed or loads anew: whatever it would have done at its end is not done.
  void page_lost();
  void finish_closing();
  void answer_close_requests();

  QtShell& shell_;
  const std::uint64_t serial_;
  const std::string label_;
  const bool resizable_;
  QWebEngineView* view_;
  ShellPage* page_;
  CommandBridge* bridge_;
  std::uint64_t page_generation_ = 0;
  QTimer* close_grace_;
  Closing closing_ = Closing::no;
  std::vector<CommandReply> close_answers_;
};

}  // namespace brenvoly
