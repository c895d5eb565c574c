/*
 * Registers the device manager at most once per process, and judges from a target's text and one
 * stat call whether it is needed.
 */
#include "app/portable_devices.h"

#include <strings.h>
#include <sys/stat.h>

#include <mutex>

#include "devices/mtp_device_manager.h"
#include "engine/diagnostic_log.h"

namespace plenova {

bool EnablePortableDevices() {
    static std::once_flag once;
    // When creation returns null it is not tried again; later calls only report the lack.
    std::call_once(once, [] {
        WriteLogLine("Create DeviceManager");
        if (auto manager = CreateMtpDeviceManager()) SetPortableDeviceManager(std::move(manager));
    });
    return PortableDeviceManager() != nullptr;
}

bool MayNamePortableDevice(const std::string& text) {
    if (::strncasecmp(text.c_str(), "mtp://", 6) == 0) return true;
    struct stat info {};
    return !text.empty() && text[0] != '/' && ::stat(text.c_str(), &info) != 0;
}

}  // namespace plenova
