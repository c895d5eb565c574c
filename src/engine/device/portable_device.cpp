/*
 * Holds the one device manager of the process behind a lock and picks the names that devices and
 * their objects are shown and matched by.
 */
#include "engine/device/portable_device.h"

#include <mutex>

namespace plenova {

namespace {
std::mutex gManagerLock;
std::shared_ptr<TPortableDeviceManager> gManager;
}  // namespace

void SetPortableDeviceManager(std::shared_ptr<TPortableDeviceManager> manager) {
    std::lock_guard lock(gManagerLock);
    gManager = std::move(manager);
}

// Returns a shared copy, so a caller's manager stays alive even if another is registered
// meanwhile; null before any registration.
std::shared_ptr<TPortableDeviceManager> PortableDeviceManager() {
    std::lock_guard lock(gManagerLock);
    return gManager;
}

std::u16string DeviceDisplayName(const TDeviceDescription& device) {
    return device.friendlyName.find_first_not_of(u' ') == std::u16string::npos
               ? device.description
               : device.friendlyName;
}

std::u16string DeviceObjectName(const TDeviceObject& object) {
    return object.originalFileName.empty() ? object.objectName : object.originalFileName;
}

}  // namespace plenova
