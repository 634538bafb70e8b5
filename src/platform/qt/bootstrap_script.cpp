#include "platform/qt/bootstrap_script.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "platform/qt/qt_text.h"

namespace brenvoly {
namespace {

QString resource_text(const QString& path) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return QString::fromUtf8(file.readAll());
}

// A JSON string literal is also a JavaScript one.
QString script_string(std::string_view text) {
  const QJsonArray wrapped{to_qstring(text)};
  const QString array = QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
  return array.mid(1, array.size() - 2);
}

}  // namespace

QString bootstrap_script_source(std::string_view window_label, bool link_opener) {
  static const QString channel_client = resource_text(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  static const QString bootstrap = resource_text(QStringLiteral(":/shell/bootstrap.js"));
  return QStringLiteral("(function () {\n%1\n;(%2)(%3, %4, QWebChannel);\n})();\n")
      .arg(channel_client, bootstrap, script_string(window_label),
           link_opener ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace brenvoly
