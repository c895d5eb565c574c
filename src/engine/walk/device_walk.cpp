// The walk of a portable device: one folder listing per device folder, on
// the scan's own thread (device objects are used from one thread only),
// sharing the walk state, record numbers and progress scoring of the
// folder walk.
#include "engine/device/device_paths.h"
#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "engine/walk/folder_walk.h"

namespace plenova {

namespace {

constexpr uint32_t kFilesPerProgress = 100;

// A depth-first walk with its own stack, so deep nesting costs heap memory and not call stack. Run
// takes the next subfolder of the top frame; Enter lists it and pushes a frame when it has
// subfolders itself. Everything happens on the calling thread, so records join the store's lists
// without a lock.
class TDeviceWalk {
  public:
    TDeviceWalk(TNTFS_FILES& store, TPortableDevice& device, TWalkState& state)
        : FStore(store),
          FDevice(device),
          FState(state),
          FExclude(WalkExcludeMatcher(store, state)) {}

    void Run(PMFT_RECORD root, const std::string& rootObject);

  private:
    struct TFolder {
        PMFT_RECORD rec;
        std::string id;
    };
    // One level of the walk: subfolders before next have been entered, those from next on have
    // not. subScore is the share of the whole progress that each of them is worth.
    struct TFrame {
        std::vector<TFolder> subfolders;
        size_t next = 0;
        double subScore = 0;
    };

    // Lists one folder into records; returns its subfolders.
    std::vector<TFolder> ListFolder(PMFT_RECORD folder, const std::string& id);
    PMFT_RECORD AddRecord(PMFT_RECORD folder, const TDeviceObject& object, std::u16string name);
    // Lists a folder; true when it has subfolders to walk (a frame pushed).
    bool Enter(PMFT_RECORD folder, const std::string& id, double score);
    TNTFS_FILES& FStore;
    TPortableDevice& FDevice;
    TWalkState& FState;
    std::vector<TFrame> FStack;
    std::unique_ptr<TWalkExcludeMatcher> FExclude;  // null without an exclude filter
};

// The record joins the store's lists at once, before its folder can be entered, so a folder is
// always listed ahead of what it holds.
PMFT_RECORD TDeviceWalk::AddRecord(PMFT_RECORD folder, const TDeviceObject& object,
                                   std::u16string name) {
    PMFT_RECORD rec = FStore.NewRecord();
    rec->RecNo = FState.nextRecNo++;
    rec->ParentMFTRec = folder;
    rec->FileRecFlags = object.folder ? (kRecordInUse | kRecordIsFolder) : kRecordInUse;
    rec->DOSAttrib = 0;
    rec->ModifiedDate = object.modified;
    rec->CreatedDate = 0;
    if (!object.folder) {
        rec->FileSize = object.size;
        rec->AllocSize = object.size;  // a device tells no allocation
    }
    FStore.SetRecordName(rec, name);
    FStore.AddToFileList(rec);
    if (object.folder) FStore.AddToDirList(rec);
    return rec;
}

std::vector<TDeviceWalk::TFolder> TDeviceWalk::ListFolder(PMFT_RECORD folder,
                                                          const std::string& id) {
    WriteLogLine("SlowScanFolderMTP start");
    std::vector<TFolder> subfolders;
    const auto children = FDevice.Children(id);
    // A failed listing differs from an empty one: the folder keeps its record but is noted as
    // unread, with EIO whatever the cause. Enter then sees no subfolders and still adds the
    // folder's full score.
    if (!children) {
        FState.NoteUnread(folder, EIO);
        return subfolders;
    }
    for (const TDeviceObject& object : *children) {
        std::u16string name = DeviceObjectName(object);
        if (name.empty()) continue;
        // Judged before a record exists: an excluded folder is neither recorded nor returned, so
        // nothing below it is listed. The size is passed twice because it also stands for the
        // allocated size.
        if (FExclude && FExclude->Excludes({folder, name, object.folder, object.size, object.size,
                                            object.modified}))
            continue;
        PMFT_RECORD rec = AddRecord(folder, object, std::move(name));
        if (object.folder) {
            ++FState.folders;
            subfolders.push_back({rec, object.id});
        } else if (++FState.files % kFilesPerProgress == 0) {
            ReportWalkProgress(FStore, FState);
        }
    }
    return subfolders;
}

// On false the folder is finished and the caller counts it as processed; on true it is counted
// later, when Run pops its frame.
bool TDeviceWalk::Enter(PMFT_RECORD folder, const std::string& id, double score) {
    std::vector<TFolder> subfolders = ListFolder(folder, id);
    if (subfolders.empty()) {
        FState.score.fetch_add(score);
        ReportWalkProgress(FStore, FState);
        return false;
    }
    // Splits the folder's share evenly, and only folders without subfolders add theirs to the
    // total. With 4 subfolders the root gives each 0.25; one of those with 5 subfolders gives each
    // 0.05, and a finished walk adds up to about 1.
    const double subScore = score / static_cast<double>(subfolders.size());
    FStack.push_back({std::move(subfolders), 0, subScore});
    ReportWalkProgress(FStore, FState);
    return true;
}

void TDeviceWalk::Run(PMFT_RECORD root, const std::string& rootObject) {
    if (FStore.Cancelled()) {
        FState.NoteUnread(root, kUnreadCancelled);
        return;
    }
    // The result is not needed: without subfolders the stack stays empty and the loop is skipped.
    // The root itself never enters foldersProcessed.
    Enter(root, rootObject, 1.0);
    while (!FStack.empty()) {
        TFrame& frame = FStack.back();
        if (frame.next == frame.subfolders.size() || FStore.Cancelled()) {
            // After a cancel each frame on the stack passes through here in turn. With 5
            // subfolders and next at 2, the last three are noted as unread; those already entered
            // are not noted again. In a finished frame the loop does nothing.
            for (size_t rest = frame.next; rest < frame.subfolders.size(); ++rest)
                FState.NoteUnread(frame.subfolders[rest].rec, kUnreadCancelled);
            FStack.pop_back();
            if (!FStack.empty()) {  // the folder above has one more subfolder done
                ++FState.foldersProcessed;
                ReportWalkProgress(FStore, FState);
            }
            continue;
        }
        const TFolder sub = frame.subfolders[frame.next++];
        // Enter may push onto FStack and move its frames, so `frame` must not be used after this
        // call.
        if (!Enter(sub.rec, sub.id, frame.subScore)) {
            ++FState.foldersProcessed;
            ReportWalkProgress(FStore, FState);
        }
    }
}

}  // namespace

// True means the device was found, not the folder: parentId can still come back empty, and the
// caller has to check it. On success the store also takes over the device and remembers its id and
// display name; on failure both output ids are empty.
bool TNTFS_FILES::GetMTPIDFromFriendlyName(std::u16string_view path, std::u16string& deviceId,
                                           std::u16string& parentId) {
    deviceId.clear();
    parentId.clear();
    if (!FMTPDevMan) return false;
    std::optional<TResolvedDevicePath> resolved = ResolveDevicePath(*FMTPDevMan, path);
    if (!resolved) return false;
    // The device has moved out of `resolved` here, so its description is read through FMTPDevice
    // from now on.
    FMTPDevice = std::move(resolved->device);
    deviceId = BytesToUtf16(FMTPDevice->Description().id);
    parentId = BytesToUtf16(resolved->objectId);
    FMTPDeviceID = deviceId;
    FMTPFriendlyName = DeviceDisplayName(FMTPDevice->Description());
    return true;
}

// False tells DoSlowMode to go on with the ordinary folder walk. True means the source was dealt
// with here, even when that ended in an error.
bool TNTFS_FILES::ScanDeviceSource(PMFT_RECORD root, TWalkState& state) {
    // A device path never starts with "/"; asking the bus costs time.
    if (FSource.empty() || FSource[0] == u'/') return false;
    if (!FMTPDevMan) FMTPDevMan = PortableDeviceManager();
    std::u16string deviceId, parentId;
    if (!GetMTPIDFromFriendlyName(FSource, deviceId, parentId)) return false;
    WriteLogLine("DoSlowMode - SlowScanFolder");
    FMTPDeviceRootFolder = FSource;
    FMTPDeviceRootFolderID = parentId;
    // The device exists but the folder does not. Returning true keeps the path from being tried as
    // a local folder as well.
    if (parentId.empty()) {
        SetError(u"Cannot scan " + FSource + u": no such folder on the device");
        return true;
    }
    TDeviceWalk(*this, *FMTPDevice, state).Run(root, Utf16ToBytes(parentId));
    // Comes after Run, since it moves the list of unread folders out of the state and marks the
    // folders above them as incomplete.
    FinishWalk(*this, state);
    return true;
}

}  // namespace plenova
