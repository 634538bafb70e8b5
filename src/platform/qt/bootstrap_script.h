#pragma once
// The script every window runs before its page's own: the web channel client and the
// internals object (the window's label, invoke, listen, unlisten).

#include <QString>
#include <string_view>

namespace brenvoly {

QString bootstrap_script_source(std::string_view window_label, bool link_opener);

}  // namespace brenvoly
