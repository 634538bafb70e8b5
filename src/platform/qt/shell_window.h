#pragma once
// One application window: a web view on the app's front end, its command bridge, and the
// window operations that the shell and the page's framework commands use.

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/qt/window_options.h"

class QWebEngineProfile;
class QWebEngineView;

namespace brenvoly {

class CommandBridge;
class QtShell;
class ShellPage;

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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QtShell& shell_;
  const std::uint64_t serial_;
  const std::string label_;
  const bool resizable_;
  QWebEngineView* view_;
  ShellPage* page_;
  CommandBridge* bridge_;
  std::uint64_t page_generation_ = 0;
};

}  // namespace brenvoly
