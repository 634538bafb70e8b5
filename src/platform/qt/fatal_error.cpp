#include "platform/qt/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace brenvoly {

void fatal_error(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(fatal_exit_code);
}

}  // namespace brenvoly
