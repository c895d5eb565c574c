// The changes of a whole file system through fanotify, for a privileged
// process (CAP_SYS_ADMIN): one mark on the file system instead of a watch
// per folder, so nothing is set up folder by folder and no watch limit
// applies. The kernel reports each change by the handle of its folder and
// the name in it; a folder's handle becomes its path below the watched
// folder when first seen (opened by its handle, the path read back), and
// folders elsewhere on the file system are remembered as such.
#pragma once

#include <sys/fanotify.h>
#include <sys/stat.h>
#include <cstdint>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plenova {

struct TFanotifyEvent {
    enum class TKind { New, Removed, Modified, Renamed, RootGone, Overflow };
    TKind kind = TKind::Modified;
    // Paths below the watched folder (bytes); for Renamed, name is the old
    // one and newName the new one. A rename from or to a folder elsewhere
    // comes as New or Removed.
    std::string name, newName;
    bool folder = false;
};

class TFanotifyReader {
  public:
    // The file system of root marked for what the change types ask
    // (inotify's bits, see TChangeTypes); nullptr when fanotify cannot be
    // used here (not privileged, an old kernel, a file system without
    // handles), so that the caller watches folder by folder instead.
    static std::unique_ptr<TFanotifyReader> Open(const std::string& root, uint32_t changeTypes);
    ~TFanotifyReader();
    TFanotifyReader(const TFanotifyReader&) = delete;
    TFanotifyReader& operator=(const TFanotifyReader&) = delete;

    int Fd() const { return FFd; }
    // Everything the kernel holds now, appended to events. False when
    // reading failed (errno tells why).
    bool Read(std::vector<TFanotifyEvent>& events);

  private:
    TFanotifyReader(int fd, std::string root, std::string rootHandle);
    // The path below the root of the folder a handle names; false for a
    // folder elsewhere or one that is gone.
    bool FolderOf(const std::string& handle, std::string& folder);
    std::optional<std::string> PathBelowRoot(int fd) const;
    void Decode(const fanotify_event_metadata& metadata, const char* event,
                std::vector<TFanotifyEvent>& events);

    int FFd;
    std::string FRoot;
    std::string FRootHandle;
    struct stat FRootInfo {};
    std::string FParentHandle, FRootName;  // the folder above and the root's name in it
    // Handle bytes to the folder's path below the root; an entry without a
    // path ("\x01") is a folder elsewhere.
    std::unordered_map<std::string, std::string> FFolders;
    std::vector<char> FBuffer;
};

}  // namespace plenova
