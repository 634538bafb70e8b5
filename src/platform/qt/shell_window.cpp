#include "platform/qt/shell_window.h"

#include <QCloseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>
#include <cmath>
#include <utility>

#include "platform/qt/command_bridge.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/shell_page.h"

namespace brenvoly {
namespace {

int whole_pixels(double logical) { return static_cast<int>(std::lround(logical)); }

Qt::WindowFlags window_flags(const WindowOptions& options) {
  Qt::WindowFlags flags = options.skip_taskbar ? Qt::Tool : Qt::Window;
  if (!options.decorations) flags |= Qt::FramelessWindowHint;
  if (options.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (options.decorations && !(options.maximizable && options.minimizable)) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (options.minimizable) flags |= Qt::WindowMinimizeButtonHint;
    if (options.maximizable) flags |= Qt::WindowMaximizeButtonHint;
  }
  return flags;
}

QWebEngineScript bootstrap_script(const QString& source) {
  QWebEngineScript script;
  script.setName(QStringLiteral("brenvoly-bootstrap"));
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

}  // namespace

ShellWindow::ShellWindow(QtShell& shell, std::uint64_t serial, const WindowOptions& options,
                         QWebEngineProfile& profile, const QString& bootstrap, const QUrl& page)
    : QWidget(nullptr, window_flags(options)),
      shell_(shell),
      serial_(serial),
      label_(options.label),
      resizable_(options.resizable),
      view_(new QWebEngineView(this)),
      page_(new ShellPage(&profile, view_)),
      bridge_(new CommandBridge(*this, shell)),
      close_grace_(new QTimer(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating, !options.focus);
  setWindowTitle(QString::fromStdString(options.title));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  if (options.min_width > 0 || options.min_height > 0) {
    setMinimumSize(whole_pixels(options.min_width), whole_pixels(options.min_height));
  }
  set_inner_size(options.width, options.height);
  if (options.center) center_on_screen();

  close_grace_->setSingleShot(true);
  // A coarse timer may fire 5% early, cutting into the time a page was promised.
  close_grace_->setTimerType(Qt::PreciseTimer);
  close_grace_->setInterval(close_grace_time);
  connect(close_grace_, &QTimer::timeout, this, &ShellWindow::finish_closing);

  auto* channel = new QWebChannel(page_);
  channel->registerObject(QStringLiteral("bridge"), bridge_);
  page_->setWebChannel(channel);
  page_->scripts().insert(bootstrap_script(bootstrap));
  connect(page_, &QWebEnginePage::loadStarted, this, [this] {
    const bool replaces_a_page = page_generation_ > 0;
    ++page_generation_;
    bridge_->remove_all_listeners();
    if (replaces_a_page) page_lost();
  });
  // A page whose renderer is gone can neither hear a close request nor confirm one.
  connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] {
    bridge_->remove_all_listeners();
    page_lost();
    if (closing_ == Closing::waiting_for_page) finish_closing();
  });
  view_->setPage(page_);
  view_->load(page);
  if (options.visible) {
    show();
    if (options.focus) take_focus();
  }
}

ShellWindow::~ShellWindow() {
  // A page going with its window is not a lost page.
  disconnect(page_, nullptr, this, nullptr);
  shell_.forget_window(*this);
  // The page goes before the bridge it calls into.
  delete view_;
  delete bridge_;
  // The label is free now: whoever waited for the close may reuse it.
  answer_close_requests();
}

bool ShellWindow::shows_app_content() const { return is_app_url(page_->url()); }

void ShellWindow::take_focus() {
  raise();
  activateWindow();
}

void ShellWindow::unminimize() { setWindowState(windowState() & ~Qt::WindowMinimized); }

void ShellWindow::center_on_screen() {
  const QScreen* on = screen();
  if (on == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(on->availableGeometry().center());
  move(frame.topLeft());
}

void ShellWindow::set_inner_size(double width, double height) {
  const QSize size(whole_pixels(width), whole_pixels(height));
  if (resizable_) {
    resize(size);
  } else {
    setFixedSize(size);
  }
}

void ShellWindow::set_position(double x, double y) { move(whole_pixels(x), whole_pixels(y)); }

// A widget's setWindowFlag re-creates its native window: a new X window, and a flicker. The native
// window takes the flag in place instead (mapped, it asks its window manager to keep it above), and
// the widget keeps the same flags so that whatever it does with them later agrees.
void ShellWindow::set_always_on_top(bool on_top) {
  const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, on_top);
  overrideWindowFlags(flags);
  if (QWindow* native = windowHandle()) native->setFlags(flags);
}

QSize ShellWindow::physical_inner_size() const {
  const double ratio = devicePixelRatioF();
  return {static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))};
}

void ShellWindow::request_close(CloseOrigin origin, std::optional<CommandReply> answer) {
  if (answer) close_answers_.push_back(std::move(*answer));
  switch (closing_) {
    case Closing::closing:
      return;
    case Closing::waiting_for_page:
      if (origin == CloseOrigin::own_page) finish_closing();
      return;
    case Closing::no:
      break;
  }
  if (!shell_.close_requested(*this)) {
    answer_close_requests();
    return;
  }
  if (origin == CloseOrigin::outside && bridge_->listens_for(close_requested_event)) {
    closing_ = Closing::waiting_for_page;
    close_grace_->start();
    bridge_->deliver_event(close_requested_event, "null");
    return;
  }
  finish_closing();
}

void ShellWindow::page_lost() {
  if (closing_ == Closing::closing) return;
  if (shell_.page_lost(*this)) finish_closing();
}

void ShellWindow::finish_closing() {
  closing_ = Closing::closing;
  close_grace_->stop();
  close();
}

void ShellWindow::answer_close_requests() {
  for (const CommandReply& answer : std::exchange(close_answers_, {})) answer.resolve("null");
}

// The window manager's close, and the close that finishes a request.
void ShellWindow::closeEvent(QCloseEvent* event) {
  if (closing_ == Closing::closing) {
    event->accept();
    return;
  }
  event->ignore();
  request_close(CloseOrigin::outside);
}

}  // namespace brenvoly
