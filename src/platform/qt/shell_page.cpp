#include "platform/qt/shell_page.h"

#include "platform/qt/app_context.h"
#include "platform/qt/qt_text.h"

namespace brenvoly {

bool is_app_url(const QUrl& url) {
  return url.scheme() == to_qstring(app_url_scheme) && url.host() == to_qstring(app_url_host) && url.port() == -1 &&
         url.userInfo().isEmpty();
}

ShellPage::ShellPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) { return is_app_url(url); }

QWebEnginePage* ShellPage::createWindow(WebWindowType) { return nullptr; }

}  // namespace brenvoly
