#include "platform/qt/asset_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "platform/qt/app_context.h"
#include "platform/qt/content_security.h"
#include "platform/qt/qt_text.h"

namespace brenvoly {

void register_app_scheme() {
  QWebEngineUrlScheme scheme(to_qbytes(app_url_scheme));
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AssetSchemeHandler::AssetSchemeHandler(const AssetTable& assets, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (job->requestMethod() != "GET" || url.host() != to_qstring(app_url_host)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const Asset* asset = resolve_asset(assets_, url.path(QUrl::FullyEncoded).toStdString());
  if (asset == nullptr) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto content = decompress_asset(*asset);
  if (!content) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  if (asset_content_type(asset->key).starts_with("text/html")) *content = with_content_security_policy(*content);
  auto* body = new QBuffer(job);
  body->setData(content->data(), static_cast<qsizetype>(content->size()));
  body->open(QIODevice::ReadOnly);
  job->reply(to_qbytes(asset_content_type(asset->key)), body);
}

}  // namespace brenvoly
