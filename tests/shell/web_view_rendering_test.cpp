#include "platform/qt/web_view_rendering.h"

#include <gtest/gtest.h>

#include <string_view>

namespace brenvoly {
namespace {

TEST(WebViewRendering, DrawsWithoutOpenGlOnlyWhereOpenGlRunsOnTheProcessor) {
  struct Case {
    std::string_view renderer;
    bool software;
  };
  for (const auto& [renderer, software] : {
           Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
           Case{"softpipe", true},
           Case{"Mesa DRI Intel(R) Software Rasterizer", true},
           Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
           Case{"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
           Case{"NVIDIA GeForce GTX 1660/PCIe/SSE2", false},
           Case{"", false},
       }) {
    EXPECT_EQ(is_software_rasterizer(renderer), software) << renderer;
  }
}

}  // namespace
}  // namespace brenvoly
