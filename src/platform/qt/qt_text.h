#pragma once
// UTF-8 texts of the core as the toolkit's text types.

#include <QByteArray>
#include <QString>
#include <string_view>

namespace brenvoly {

inline QString to_qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QByteArray to_qbytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace brenvoly
