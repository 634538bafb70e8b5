#pragma once
// A window's page: it stays on the app's own origin. Navigation anywhere else and new
// windows opened by the page are refused; links meant for outside go through the opener.
// Its alerts and confirmations are the app's own dialogs, titled with the product's name.

#include <QWebEnginePage>

namespace brenvoly {

bool is_app_url(const QUrl& url);

class ShellPage final : public QWebEnginePage {
  Q_OBJECT

 public:
  ShellPage(QWebEngineProfile* profile, QObject* parent);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& origin, const QString& message) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
};

}  // namespace brenvoly
