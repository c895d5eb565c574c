// Device paths name a folder on a portable device: the device's display name,
// then "/" and the names of the folders below it ("Pixel 7/Internal shared
// storage/DCIM"). Their shell form is the address file managers open through
// gvfs: "mtp://" + the device identifier + "/" + the names, percent-encoded.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/portable_device.h"

namespace plenova {

inline constexpr std::u16string_view kDeviceShellPrefix = u"mtp://";

// A device path resolved on an opened device.
struct TResolvedDevicePath {
    std::unique_ptr<TPortableDevice> device;
    // The folder's object identifier; empty when a name below the device is
    // not found.
    std::string objectId;
};

// Opens the device whose display name equals the path's first component
// (without regard to case) and resolves the names below it one by one,
// a child with exactly that name first, else one equal without regard to
// case. nullopt when no connected device has that name.
std::optional<TResolvedDevicePath> ResolveDevicePath(TPortableDeviceManager& manager,
                                                     std::u16string_view path);

// Whether the registered manager knows a device named by the path's first
// component (false when portable devices are not supported in this run).
bool NamesPortableDevice(std::u16string_view path);

// The shell form of a device path; the path unchanged when portable devices
// are not supported or no device has that display name.
std::u16string DevicePathToShellPath(std::u16string_view path);
// The device path of a shell form; other texts, and shell forms of devices
// not connected, unchanged.
std::u16string ShellPathToDevicePath(std::u16string_view path);

}  // namespace plenova
