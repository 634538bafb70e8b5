#pragma once
// The content security policy of every page the app serves: scripts, styles and other
// content only from the app's own origin, images also from data: URLs, media also from
// blob: and mediastream:, and no inline script.

#include <string>
#include <string_view>

namespace brenvoly {

extern const std::string_view content_security_policy;

// The page with the policy in a <meta http-equiv> tag ahead of all its content (right after
// the doctype): the asset scheme cannot send response headers, and a policy tag only
// governs what the parser meets after it.
std::string with_content_security_policy(std::string_view html);

}  // namespace brenvoly
