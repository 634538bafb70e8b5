#pragma once
// This device's proof of identity towards the service, read afresh from the credential
// store for each call that sends it.

#include <string>

namespace brenvoly {

struct DeviceProof {
  std::string device_id;            // as stored, untrimmed
  std::string registration_secret;  // as stored, untrimmed
  friend bool operator==(const DeviceProof&, const DeviceProof&) = default;
};

}  // namespace brenvoly
