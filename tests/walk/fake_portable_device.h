// A portable-device manager held in memory: devices with object trees,
// folders that refuse to be listed, and a count of listings.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "engine/device/portable_device.h"

namespace plenova::testing {

// What one device answers. The manager and the devices it opens share the tree, so an opened
// device stays usable without its manager.
struct TFakeDeviceTree {
    TDeviceDescription description;
    // The top level is stored under kDeviceRootObject.
    std::map<std::string, std::vector<TDeviceObject>> children;  // by parent object
    std::set<std::string> unreadable;
    // A total of zero makes Capacity report failure.
    uint64_t total = 0, free = 0;
};

class TFakeDevice : public TPortableDevice {
  public:
    explicit TFakeDevice(std::shared_ptr<const TFakeDeviceTree> tree) : FTree(std::move(tree)) {}
    const TDeviceDescription& Description() const override { return FTree->description; }
    // A refusal (nullopt) differs from an empty folder (empty list). An id without an entry counts
    // as empty, so a folder that must fail has to be in unreadable, which is looked up first.
    std::optional<std::vector<TDeviceObject>> Children(const std::string& id) override {
        if (FTree->unreadable.count(id)) return std::nullopt;
        const auto found = FTree->children.find(id);
        return found == FTree->children.end() ? std::vector<TDeviceObject>() : found->second;
    }
    bool Capacity(uint64_t& total, uint64_t& free) override {
        total = FTree->total;
        free = FTree->free;
        return total > 0;
    }

  private:
    std::shared_ptr<const TFakeDeviceTree> FTree;
};

class TFakeDeviceManager : public TPortableDeviceManager {
  public:
    std::vector<std::shared_ptr<const TFakeDeviceTree>> devices;
    std::vector<TDeviceDescription> Devices() override {
        std::vector<TDeviceDescription> list;
        for (const auto& d : devices)
            list.push_back(d->description);
        return list;
    }
    // Compares the exact id, not the name. Each call makes a new device, and an unknown id gives
    // null.
    std::unique_ptr<TPortableDevice> Open(const std::string& id) override {
        for (const auto& d : devices)
            if (d->description.id == id) return std::make_unique<TFakeDevice>(d);
        return nullptr;
    }
};

// Leaves the object name empty, the opposite of the storage in PhoneTree, which has nothing but an
// object name.
inline TDeviceObject DeviceFolder(std::string id, std::u16string name) {
    return {std::move(id), std::move(name), u"", true, 0, 0};
}
inline TDeviceObject DeviceFile(std::string id, std::u16string name, uint64_t size,
                                TDateTime modified = 0) {
    return {std::move(id), std::move(name), u"", false, size, modified};
}

// A phone without a friendly name: "Pixel 7" is its description. One storage
// (named only by its object name) holding DCIM (250 photos, nothing else),
// Music (refuses listing), notes.txt, and an object without any name.
inline std::shared_ptr<TFakeDeviceTree> PhoneTree() {
    auto tree = std::make_shared<TFakeDeviceTree>();
    // The friendly name is two blanks, so it must count as missing for "Pixel 7" to be used.
    tree->description = {"Google_Pixel_7_ABC123", u"  ", u"Pixel 7", "MTP"};
    TDeviceObject storage{"s1", u"", u"Internal shared storage", true, 0, 0};
    tree->children[kDeviceRootObject] = {storage};
    // The nameless object has 99 bytes, which would show in the totals if it were recorded.
    tree->children["s1"] = {DeviceFolder("dcim", u"DCIM"),
                            DeviceFolder("music", u"Music"),
                            DeviceFile("notes", u"notes.txt", 10, 45000.5),
                            {"nameless", u"", u"", false, 99, 0}};
    // Sizes run from 1000 to 1249. Names repeat after 26 photos, so p0 and p26 are both IMG_a.jpg
    // and differ by id.
    for (int i = 0; i < 250; ++i)
        tree->children["dcim"].push_back(
            DeviceFile("p" + std::to_string(i),
                       u"IMG_" + std::u16string(1, u'a' + i % 26) + u".jpg", 1000 + i));
    // Music has no entry in children and would otherwise be listed as an empty folder.
    tree->unreadable.insert("music");
    tree->total = 128'000'000'000;
    tree->free = 28'000'000'000;
    return tree;
}

}  // namespace plenova::testing
