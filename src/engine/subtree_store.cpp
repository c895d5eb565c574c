// A store that copies one folder of an already scanned store, so a folder can
// be shown as a source of its own without reading the disk again.
#include <vector>

#include "engine/diagnostic_log.h"
#include "engine/ntfs_files.h"

namespace plenova {

namespace {

bool EndsWithPathDelimiter(std::u16string_view path) {
    return !path.empty() && (path.back() == u'/' || path.back() == u'\\');
}

}  // namespace

void TNTFS_FILES::DoLoadFromMFTSource() {
    // "C:\" becomes "C:"; "/" alone stays, it has nothing else to name it.
    while (FSource.size() > 1 && EndsWithPathDelimiter(FSource))
        FSource.pop_back();

    PMFT_RECORD root = NewRecord();
    root->RecNo = kRootRecNo;
    SetRecordName(root, FSource);
    root->FileRecFlags = kRecordIsFolder;
    AddToFileList(root);
    AddToDirList(root);
    root->ModifiedDate = FMFTSource->ModifiedDate;
    WriteLogLine("DoLoadFromMFTSource");
    CopyChildrenFromMFTSource(root, FMFTSource);
}

// Copies the source folder's Children, depth-first in list order: each entry
// is added before the contents of the folder it is.
void TNTFS_FILES::CopyChildrenFromMFTSource(PMFT_RECORD newParent, PMFT_RECORD sourceFolder) {
    struct Level {
        PMFT_RECORD copyParent;
        std::span<PMFT_RECORD> children;
        size_t next;
    };
    std::vector<Level> stack;
    auto enter = [&](PMFT_RECORD copy, PMFT_RECORD source) {
        if (Cancelled() || source->Children().empty()) return;
        stack.push_back({copy, source->Children(), 0});
    };
    enter(newParent, sourceFolder);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children.size()) {
            stack.pop_back();
            continue;
        }
        const TMFT_RECORD& src = *level.children[level.next++];
        PMFT_RECORD copy = NewRecord();
        copy->RecNo = src.RecNo;
        copy->FromExtension = src.FromExtension;
        copy->FileRecFlags = src.FileRecFlags;
        copy->DOSAttrib = src.DOSAttrib;
        copy->FileFlags = src.FileFlags;
        SetRecordName(copy, src.Name());
        copy->FileSize = src.FileSize;
        copy->AllocSize = src.AllocSize;
        copy->ModifiedDate = src.ModifiedDate;
        copy->LastAccessDate = src.LastAccessDate;
        copy->CreatedDate = src.CreatedDate;
        copy->DoNotCountFlag = src.DoNotCountFlag;
        copy->Mode = src.Mode;
        copy->OwnerIndex = src.OwnerIndex;
        copy->GroupIndex = src.GroupIndex;
        copy->ParentMFTRec = level.copyParent;
        AddToFileList(copy);
        if (copy->IsFolder()) {
            AddToDirList(copy);
            enter(copy, const_cast<PMFT_RECORD>(&src));  // `level` is invalid after this
        }
    }
}

}  // namespace plenova
