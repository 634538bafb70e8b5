#include "platform/qt/app_context.h"

#include "lib/build_config.h"

namespace brenvoly {

AppContext build_app_context(const AssetTable& assets) {
  return AppContext{
      .identifier = build::app_identifier,
      .product_name = build::product_name,
      .package_name = build::package_name,
      .version = build::version,
      .main_window =
          WindowConfig{
              .label = "main",
              .title = build::product_name,
              .page = "index.html",
              .width = 800,
              .height = 550,
              .min_width = 720,
              .min_height = 500,
              .centered = true,
          },
      .assets = &assets,
  };
}

}  // namespace brenvoly
