#include "platform/qt/shell_page.h"

#include <QMessageBox>
#include <QTimer>
#include <QWebEngineView>

#include "lib/build_config.h"
#include "platform/qt/app_context.h"
#include "platform/qt/qt_text.h"

namespace brenvoly {

bool is_app_url(const QUrl& url) {
  return url.scheme() == to_qstring(app_url_scheme) && url.host() == to_qstring(app_url_host) && url.port() == -1 &&
         url.userInfo().isEmpty();
}

ShellPage::ShellPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

namespace {

// A dialog over the page's window that shows the page's text and nothing of its URL.
QMessageBox::StandardButton ask(QWebEnginePage& page, QMessageBox::Icon icon, const QString& message,
                                QMessageBox::StandardButtons buttons) {
  QWebEngineView* view = QWebEngineView::forPage(&page);
  QMessageBox box(icon, to_qstring(build::product_name), message, buttons, view ? view->window() : nullptr);
  box.setTextFormat(Qt::PlainText);
  // The answer is typed into the dialog even where no window manager hands it the focus.
  QTimer::singleShot(0, &box, [&box] { box.activateWindow(); });
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) { return is_app_url(url); }

QWebEnginePage* ShellPage::createWindow(WebWindowType) { return nullptr; }

void ShellPage::javaScriptAlert(const QUrl&, const QString& message) {
  ask(*this, QMessageBox::Information, message, QMessageBox::Ok);
}

bool ShellPage::javaScriptConfirm(const QUrl&, const QString& message) {
  return ask(*this, QMessageBox::Question, message, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace brenvoly
