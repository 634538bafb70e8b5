#include "platform/qt/app_context.h"

#include "lib/build_config.h"
#include "platform/x11/xtest_input_sink.h"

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

std::unique_ptr<InputSink> make_platform_input_sink() {
  return std::make_unique<XTestInputSink>(std::string{}, input_guardian_beside_this_program());
}

}  // namespace brenvoly
