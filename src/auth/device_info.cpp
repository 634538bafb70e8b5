#include "auth/device_info.h"

#include "auth/device_info_record.h"
#include "json/write.h"

namespace brenvoly {

std::string device_info_to_json(const DeviceInfo& device) { return json::write_record(device); }

}  // namespace brenvoly
