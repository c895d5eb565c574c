// The portable-device manager of a run: phones, cameras and players that
// speak MTP over USB, through libmtp.
#pragma once

#include <memory>

#include "engine/device/portable_device.h"

namespace plenova {

// Creates the manager; null when the protocol library cannot start.
std::shared_ptr<TPortableDeviceManager> CreateMtpDeviceManager();

}  // namespace plenova
