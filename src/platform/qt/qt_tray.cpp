#include "platform/qt/qt_tray.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstring>

#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/shell_window.h"

namespace brenvoly {
namespace {

const QString app_icon_resource = QStringLiteral(":/icons/brenvoly-remote.png");

expected<QIcon, std::string> to_icon(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return unexpected(std::string("the icon image has no pixels or a size that does not match them"));
  }
  const QImage view(image.pixels.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                    static_cast<qsizetype>(image.width) * 4, QImage::Format_RGBA8888);
  // The copy owns its pixels; the icon outlives `image`.
  return QIcon(QPixmap::fromImage(view.copy()));
}

}  // namespace

QtTray::QtTray(QtShell& shell) : shell_(shell) {}

QtTray::~QtTray() = default;

expected<RgbaImage, std::string> QtTray::decode_app_icon() {
  QFile file(app_icon_resource);
  if (!file.open(QIODevice::ReadOnly)) return unexpected(std::string("the application icon is missing from the build"));
  const QImage decoded = QImage::fromData(file.readAll(), "PNG").convertToFormat(QImage::Format_RGBA8888);
  if (decoded.isNull()) return unexpected(std::string("the application icon is not a readable PNG image"));
  RgbaImage image{static_cast<std::uint32_t>(decoded.width()), static_cast<std::uint32_t>(decoded.height()), {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int row = 0; row < decoded.height(); ++row) {
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(row) * image.width * 4, decoded.constScanLine(row),
                static_cast<std::size_t>(image.width) * 4);
  }
  return image;
}

expected<void, std::string> QtTray::set_window_icon(std::string_view window_label, const RgbaImage& image) {
  ShellWindow* window = shell_.find_window(window_label);
  if (window == nullptr) return unexpected("window `" + std::string(window_label) + "` not found");
  auto icon = to_icon(image);
  if (!icon) return unexpected(icon.error());
  window->setWindowIcon(*icon);
  return {};
}

expected<void, std::string> QtTray::build_tray(const TraySpec& tray, const RgbaImage& image) {
  auto icon = to_icon(image);
  if (!icon) return unexpected(icon.error());
  on_menu_event_ = tray.on_menu_event;
  menu_ = std::make_unique<QMenu>();
  for (const TrayMenuItem& item : tray.items) {
    QAction* action = menu_->addAction(to_qstring(item.text));
    action->setData(to_qstring(item.id));
  }
  QObject::connect(menu_.get(), &QMenu::triggered, menu_.get(), [this](QAction* action) {
    if (on_menu_event_) on_menu_event_(action->data().toString().toStdString());
  });
  icon_ = std::make_unique<QSystemTrayIcon>(*icon);
  icon_->setToolTip(to_qstring(tray.tooltip));
  icon_->setContextMenu(menu_.get());
  icon_->show();
  return {};
}

}  // namespace brenvoly
