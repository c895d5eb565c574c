/*
 * Lists MTP devices on the bus through libmtp and serves their storages, folders and files as a
 * tree addressed by text identifiers. The manager detects the raw devices afresh on each call,
 * describes each one by opening it briefly, and hands out an opened device when its identifier
 * matches. An opened device starts from the root object, whose children are storages; the
 * identifiers it returns are what a caller passes back in to go one level deeper. Descriptions are
 * shared between calls under a lock, while each opened device owns its own libmtp handle until it
 * is destroyed.
 */
#include "devices/mtp_device_manager.h"

#include <libmtp.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"

namespace plenova {

namespace {

// Object identifiers: "s" + storage for a storage, "o" + storage + ":" +
// item for files and folders.
std::string StorageObject(uint32_t storage) {
    return "s" + std::to_string(storage);
}
std::string ItemObject(uint32_t storage, uint32_t item) {
    return "o" + std::to_string(storage) + ":" + std::to_string(item);
}

// A string the library allocated, freed after copying.
std::string TakeText(char* text) {
    // A null from the library becomes an empty string, and freeing null does nothing, so callers
    // need no check of their own.
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

std::string BusLocation(const LIBMTP_raw_device_t& raw) {
    return std::to_string(raw.bus_location) + ":" + std::to_string(raw.devnum);
}

// The identifier file managers use for the device: manufacturer, model
// and serial number joined by "_", blanks as "_".
std::string DeviceIdentifier(LIBMTP_mtpdevice_t* device, const LIBMTP_raw_device_t& raw) {
    std::string id = TakeText(LIBMTP_Get_Manufacturername(device)) + "_" +
                     TakeText(LIBMTP_Get_Modelname(device));
    const std::string serial = TakeText(LIBMTP_Get_Serialnumber(device));
    // Without a serial number the bus location stands in, so two devices of one model stay
    // distinct. Manufacturer "Acme", model "Phone X", no serial, bus 1, device 5 gives
    // "Acme_Phone_X_1:5".
    id += "_" + (serial.empty() ? BusLocation(raw) : serial);
    for (char& c : id)
        if (c == ' ' || c == '/') c = '_';
    return id;
}

class TMtpDevice : public TPortableDevice {
  public:
    // Takes over the handle, which must not be released elsewhere.
    TMtpDevice(LIBMTP_mtpdevice_t* device, TDeviceDescription description)
        : FDevice(device), FDescription(std::move(description)) {}
    ~TMtpDevice() override { LIBMTP_Release_Device(FDevice); }

    const TDeviceDescription& Description() const override { return FDescription; }

    std::optional<std::vector<TDeviceObject>> Children(const std::string& id) override {
        if (id == kDeviceRootObject) return Storages();
        // A storage identifier carries no item, so this default makes the listing start at the top
        // level of that storage.
        uint32_t storage = 0, item = LIBMTP_FILES_AND_FOLDERS_ROOT;
        if (id.size() > 1 && id[0] == 's') {
            storage = static_cast<uint32_t>(std::stoul(id.substr(1)));
        } else if (id.size() > 1 && id[0] == 'o' && id.find(':') != std::string::npos) {
            // For "o65537:12" the colon is at 6, so five characters from 1 give storage 65537 and
            // the rest gives item 12.
            storage = static_cast<uint32_t>(std::stoul(id.substr(1, id.find(':') - 1)));
            item = static_cast<uint32_t>(std::stoul(id.substr(id.find(':') + 1)));
        } else {
            return std::nullopt;
        }
        // Errors left by an earlier call would make an empty folder look like a failed listing
        // below.
        LIBMTP_Clear_Errorstack(FDevice);
        LIBMTP_file_t* files = LIBMTP_Get_Files_And_Folders(FDevice, storage, item);
        // An empty folder and a failed listing both give no list; only the
        // error stack tells them apart.
        if (!files && LIBMTP_Get_Errorstack(FDevice)) {
            LIBMTP_Clear_Errorstack(FDevice);
            return std::nullopt;
        }
        std::vector<TDeviceObject> children;
        while (files) {
            // The link is read before the entry is destroyed, since each list node is freed on its
            // own.
            LIBMTP_file_t* next = files->next;
            TDeviceObject object;
            object.id = ItemObject(files->storage_id, files->item_id);
            object.originalFileName = BytesToUtf16(files->filename ? files->filename : "");
            object.folder = files->filetype == LIBMTP_FILETYPE_FOLDER;
            object.size = object.folder ? 0 : files->filesize;
            if (files->modificationdate > 0)
                object.modified = UnixTimeToDateTime(files->modificationdate, 0);
            children.push_back(std::move(object));
            LIBMTP_destroy_file_t(files);
            files = next;
        }
        return children;
    }

    bool Capacity(uint64_t& total, uint64_t& free) override {
        total = free = 0;
        // Reloads the storage list, so the figures are current. Any nonzero result counts as
        // failure, including the one where libmtp got the storage identifiers but not their
        // properties; both totals are then zero.
        if (LIBMTP_Get_Storage(FDevice, LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0) return false;
        for (LIBMTP_devicestorage_t* s = FDevice->storage; s; s = s->next) {
            total += s->MaxCapacity;
            free += s->FreeSpaceInBytes;
        }
        return total > 0;
    }

  private:
    std::optional<std::vector<TDeviceObject>> Storages() {
        if (LIBMTP_Get_Storage(FDevice, LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0) return std::nullopt;
        std::vector<TDeviceObject> storages;
        for (LIBMTP_devicestorage_t* s = FDevice->storage; s; s = s->next) {
            TDeviceObject object;
            object.id = StorageObject(s->id);
            object.folder = true;
            // The description is preferred, then the volume identifier; when both are null or
            // empty the name is built from the number, such as "Storage 65537".
            const char* name = s->StorageDescription && *s->StorageDescription
                                   ? s->StorageDescription
                                   : s->VolumeIdentifier;
            object.objectName = name && *name ? BytesToUtf16(name)
                                              : u"Storage " + BytesToUtf16(std::to_string(s->id));
            storages.push_back(std::move(object));
        }
        return storages;
    }

    LIBMTP_mtpdevice_t* FDevice;
    TDeviceDescription FDescription;
};

class TMtpDeviceManager : public TPortableDeviceManager {
  public:
    std::vector<TDeviceDescription> Devices() override {
        std::vector<TDeviceDescription> list;
        ForEachRawDevice([&](LIBMTP_raw_device_t& raw) {
            // A device that cannot be opened for its description is left out of the list, and the
            // others still appear.
            if (auto description = Describe(raw)) list.push_back(*description);
            return false;
        });
        return list;
    }

    std::unique_ptr<TPortableDevice> Open(const std::string& deviceId) override {
        std::unique_ptr<TPortableDevice> opened;
        ForEachRawDevice([&](LIBMTP_raw_device_t& raw) {
            // On first sight this opens and releases the device before the lasting open below, so
            // the two handles never overlap here.
            const auto description = Describe(raw);
            if (!description || description->id != deviceId) return false;
            if (LIBMTP_mtpdevice_t* device = LIBMTP_Open_Raw_Device_Uncached(&raw))
                opened = std::make_unique<TMtpDevice>(device, *description);
            // The match ends the search even when opening failed; the caller then gets null.
            return true;
        });
        return opened;
    }

  private:
    // Calls visit for each device on the bus until it returns true.
    template <typename Visit>
    void ForEachRawDevice(Visit visit) {
        LIBMTP_raw_device_t* raw = nullptr;
        int count = 0;
        // The library allocates the array and the caller frees it, so a visitor must not keep a
        // reference to an entry.
        const LIBMTP_error_number_t error = LIBMTP_Detect_Raw_Devices(&raw, &count);
        if (error != LIBMTP_ERROR_NONE) {
            if (error != LIBMTP_ERROR_NO_DEVICE_ATTACHED)
                WriteLogLine("Portable devices: detection failed (" + std::to_string(error) + ")");
            std::free(raw);
            return;
        }
        for (int i = 0; i < count; ++i)
            if (visit(raw[i])) break;
        std::free(raw);
    }

    // The device's names need it opened once; they are kept by bus location.
    std::optional<TDeviceDescription> Describe(LIBMTP_raw_device_t& raw) {
        const std::string location = BusLocation(raw);
        // Held through the open and the store, so concurrent callers do not both open a device to
        // describe it.
        std::lock_guard lock(FLock);
        if (const auto known = FKnown.find(location); known != FKnown.end()) return known->second;
        LIBMTP_mtpdevice_t* device = LIBMTP_Open_Raw_Device_Uncached(&raw);
        if (!device) {
            WriteLogLine("Failed to open Device " + location);
            // A failure is not remembered, so the next call tries this device again.
            return std::nullopt;
        }
        TDeviceDescription description;
        description.id = DeviceIdentifier(device, raw);
        description.friendlyName = BytesToUtf16(TakeText(LIBMTP_Get_Friendlyname(device)));
        const std::string vendor = raw.device_entry.vendor ? raw.device_entry.vendor : "";
        const std::string product = raw.device_entry.product ? raw.device_entry.product : "";
        // The blank goes in only when both parts exist; with one missing, plain joining yields the
        // other alone.
        description.description = BytesToUtf16(
            vendor.empty() || product.empty() ? vendor + product : vendor + " " + product);
        if (description.description.empty())
            description.description = BytesToUtf16(TakeText(LIBMTP_Get_Modelname(device)));
        description.protocol = "MTP";
        LIBMTP_Release_Device(device);
        FKnown[location] = description;
        return description;
    }

    std::mutex FLock;
    std::map<std::string, TDeviceDescription> FKnown;
};

}  // namespace

std::shared_ptr<TPortableDeviceManager> CreateMtpDeviceManager() {
    static std::once_flag started;
    // The library's setup is global to the process, so it runs once however many managers are
    // created, and before any of them can detect devices.
    std::call_once(started, [] { LIBMTP_Init(); });
    return std::make_shared<TMtpDeviceManager>();
}

}  // namespace plenova
