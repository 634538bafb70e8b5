#pragma once
// The failures of device recovery and of its session clean-up as the user sees them, and the
// one way a failing step is recorded, written and annotated.

#include <string_view>

#include "api/app_error.h"

namespace brenvoly {

class RecoveryDiagnostic;

inline constexpr std::string_view recovery_service_unavailable_text =
    "Brenvoly recovery service is unavailable. Check your connection and try again.";
inline constexpr std::string_view previous_device_unavailable_text =
    "The previous device could not be recovered for this account.";
inline constexpr std::string_view recovery_authorization_expired_text = "Recovery authorization expired. Try again.";
inline constexpr std::string_view incomplete_recovery_text =
    "Brenvoly returned incomplete device recovery information.";
inline constexpr std::string_view recovered_identity_mismatch_text =
    "Recovered device identity did not match this installation.";

AppError incomplete_recovery_error();

// Records (stage, reason) with empty details, writes the line as failed there, and gives the
// device error ending in the diagnostic reference.
AppError fail_recovery_stage(RecoveryDiagnostic& diagnostic, std::string_view stage, std::string_view reason,
                             const AppError& error);

// A network failure becomes the recovery service's unavailable text (the transport's text is
// dropped); anything else stays as it is.
AppError map_recovery_network_error(AppError error);

}  // namespace brenvoly
