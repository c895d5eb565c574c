// Phones, cameras and players reached through a device protocol (MTP)
// rather than a file system. The engine sees them through this interface;
// the library that speaks the protocol lives outside the engine and
// registers its manager once per run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/date_time.h"

namespace plenova {

// The identifier of a device's root object.
inline constexpr const char* kDeviceRootObject = "DEVICE";

// A device as the manager lists it.
struct TDeviceDescription {
    std::string id;               // stable identifier, also the shell form's host part
    std::u16string friendlyName;  // may be blank
    std::u16string description;   // manufacturer and model
    std::string protocol;         // "MTP", "PTP", …
};

// One object of a device folder with the properties a walk reads.
struct TDeviceObject {
    std::string id;
    std::u16string originalFileName;  // blank when the device has none
    std::u16string objectName;
    bool folder = false;  // a folder, a storage or a functional object
    uint64_t size = 0;
    TDateTime modified = 0;  // 0 when the device gives no date
};

// An opened device. Used from one thread at a time.
class TPortableDevice {
  public:
    virtual ~TPortableDevice() = default;
    virtual const TDeviceDescription& Description() const = 0;
    // The children of an object (kDeviceRootObject for the device itself);
    // nullopt when the object cannot be listed.
    virtual std::optional<std::vector<TDeviceObject>> Children(const std::string& objectId) = 0;
    // Capacity and free bytes of all storages together; false when unknown.
    virtual bool Capacity(uint64_t& total, uint64_t& free) = 0;
};

class TPortableDeviceManager {
  public:
    virtual ~TPortableDeviceManager() = default;
    // The devices connected now (asks the bus again on every call).
    virtual std::vector<TDeviceDescription> Devices() = 0;
    // Opens a device by identifier; null when it is gone or refuses.
    virtual std::unique_ptr<TPortableDevice> Open(const std::string& deviceId) = 0;
};

// Portable devices are supported for a run once a manager is registered.
void SetPortableDeviceManager(std::shared_ptr<TPortableDeviceManager> manager);
std::shared_ptr<TPortableDeviceManager> PortableDeviceManager();

// The name a device is shown and addressed by: its friendly name, or its
// description when the friendly name is blank.
std::u16string DeviceDisplayName(const TDeviceDescription& device);
// The object's name: its original file name, else its object name.
std::u16string DeviceObjectName(const TDeviceObject& object);

}  // namespace plenova
