#pragma once
// Serves the embedded front end under the app's own origin (brenvoly://app), decompressing
// each asset per request; pages get the content security policy.

#include <QWebEngineUrlSchemeHandler>

#include "platform/qt/asset_table.h"

namespace brenvoly {

// Before the application object exists: makes the scheme a secure, CORS-enabled origin.
void register_app_scheme();

class AssetSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  AssetSchemeHandler(const AssetTable& assets, QObject* parent);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const AssetTable& assets_;
};

}  // namespace brenvoly
