/*
 * Finds and translates paths to folders on portable devices. Each public function splits the path
 * at its slashes and ties the first component to a listed device: by display name for device
 * paths, by decoded identifier for shell paths. ResolveDevicePath goes on to open the device and
 * list its folders level by level, while the two translations only rewrite the remaining names and
 * never check that they exist. Apart from ResolveDevicePath, which is handed a manager, they fetch
 * the registered one on each call.
 */
#include "engine/device/device_paths.h"

#include <vector>

#include "engine/file_name_encoding.h"
#include "engine/name_fold.h"

namespace plenova {

namespace {

// Empty components are dropped, so "A//B/" gives "A" and "B", and "/" gives none. The parts are
// views into the caller's text, which must outlive them.
std::vector<std::u16string_view> SplitPath(std::u16string_view path) {
    std::vector<std::u16string_view> parts;
    while (!path.empty()) {
        const size_t slash = path.find(u'/');
        const std::u16string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::u16string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The views are copied because CompareNames takes bare pointers, and a view cut from the middle of
// a path has no terminator of its own.
bool SameFolded(std::u16string_view a, std::u16string_view b) {
    return CompareNames(std::u16string(a).c_str(), std::u16string(b).c_str()) == 0;
}

// An exact match anywhere in the list beats an earlier folded one: with children "dcim" and
// "DCIM", asking for "DCIM" gives the second. The result points into children and is valid only as
// long as that vector.
const TDeviceObject* ChildNamed(const std::vector<TDeviceObject>& children,
                                std::u16string_view name) {
    const TDeviceObject* folded = nullptr;
    for (const TDeviceObject& child : children) {
        const std::u16string childName = DeviceObjectName(child);
        if (childName == name) return &child;
        if (!folded && SameFolded(childName, name)) folded = &child;
    }
    return folded;
}

// The first listed device wins when several share a display name. The description is returned by
// value because the list is gone after the loop.
std::optional<TDeviceDescription> DeviceNamed(TPortableDeviceManager& manager,
                                              std::u16string_view name) {
    for (const TDeviceDescription& device : manager.Devices())
        if (SameFolded(DeviceDisplayName(device), name)) return device;
    return std::nullopt;
}

bool Unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$&'()*+,;=:@").find(c) != std::string_view::npos;
}

// Works on the encoded bytes, not on characters, so one character may give several escapes. A
// space (0x20) becomes "%20", and "/" becomes "%2F", which keeps an encoded name a single path
// component.
std::string PercentEncode(std::u16string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : Utf16ToBytes(text)) {
        if (Unreserved(c)) {
            out.push_back(c);
        } else {
            // Through unsigned char, since a negative char would index outside the digit table.
            const auto byte = static_cast<unsigned char>(c);
            out += {'%', hex[byte >> 4], hex[byte & 15]};
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%" and the hex digits are single bytes in UTF-8, so the text is decoded
// as bytes.
std::u16string PercentDecode(std::u16string_view text) {
    const std::string in = Utf16ToBytes(text);
    std::string bytes;
    for (size_t i = 0; i < in.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands, so "100%" comes back
        // unchanged; "%2F" gives 2 * 16 + 15 = 47, the slash.
        if (in[i] == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 &&
            HexValue(in[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2])));
            i += 2;
        } else {
            bytes.push_back(in[i]);
        }
    }
    return BytesToUtf16(bytes);
}

bool StartsWithShellPrefix(std::u16string_view path) {
    return path.size() >= kDeviceShellPrefix.size() &&
           SameFolded(path.substr(0, kDeviceShellPrefix.size()), kDeviceShellPrefix);
}

}  // namespace

std::optional<TResolvedDevicePath> ResolveDevicePath(TPortableDeviceManager& manager,
                                                     std::u16string_view path) {
    const std::vector<std::u16string_view> parts = SplitPath(path);
    if (parts.empty()) return std::nullopt;
    const std::optional<TDeviceDescription> description = DeviceNamed(manager, parts[0]);
    if (!description) return std::nullopt;
    TResolvedDevicePath resolved;
    resolved.device = manager.Open(description->id);
    if (!resolved.device) return std::nullopt;
    // A path of only the device name skips the loop and resolves to the root.
    resolved.objectId = kDeviceRootObject;
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto children = resolved.device->Children(resolved.objectId);
        const TDeviceObject* child = children ? ChildNamed(*children, parts[i]) : nullptr;
        if (!child || !child->folder) {
            // A failed listing, a missing name and a child that is not a folder all end here, with
            // the device still open and the identifier empty.
            resolved.objectId.clear();
            break;
        }
        resolved.objectId = child->id;
    }
    return resolved;
}

bool NamesPortableDevice(std::u16string_view path) {
    const auto manager = PortableDeviceManager();
    const std::vector<std::u16string_view> parts = SplitPath(path);
    // SplitPath drops a leading slash, so without this test an absolute file system path such as
    // "/Pixel 7/x" could pass for a device. The device list is asked for last, once the cheaper
    // tests have passed.
    return manager && !parts.empty() && !path.starts_with(u"/") &&
           DeviceNamed(*manager, parts[0]).has_value();
}

std::u16string DevicePathToShellPath(std::u16string_view path) {
    const auto manager = PortableDeviceManager();
    const std::vector<std::u16string_view> parts = SplitPath(path);
    if (!manager || parts.empty()) return std::u16string(path);
    const std::optional<TDeviceDescription> device = DeviceNamed(*manager, parts[0]);
    if (!device) return std::u16string(path);
    std::string shell = Utf16ToBytes(kDeviceShellPrefix) + PercentEncode(BytesToUtf16(device->id));
    for (size_t i = 1; i < parts.size(); ++i)
        shell += "/" + PercentEncode(parts[i]);
    return BytesToUtf16(shell);
}

std::u16string ShellPathToDevicePath(std::u16string_view path) {
    const auto manager = PortableDeviceManager();
    if (!manager || !StartsWithShellPrefix(path)) return std::u16string(path);
    const std::vector<std::u16string_view> parts =
        SplitPath(path.substr(kDeviceShellPrefix.size()));
    if (parts.empty()) return std::u16string(path);
    // Decoded only after splitting, so that an escaped slash in the identifier does not cut it in
    // two. Unlike display names, identifiers must then match exactly.
    const std::string id = Utf16ToBytes(PercentDecode(parts[0]));
    for (const TDeviceDescription& device : manager->Devices()) {
        if (device.id != id) continue;
        std::u16string devicePath = DeviceDisplayName(device);
        for (size_t i = 1; i < parts.size(); ++i)
            devicePath += u"/" + PercentDecode(parts[i]);
        return devicePath;
    }
    return std::u16string(path);
}

}  // namespace plenova
