// Builds small stores by hand, the way scanners add records.
#pragma once

#include <memory>
#include <string>

#include "engine/ntfs_files.h"

namespace plenova::testing {

class StoreBuilder {
  public:
    explicit StoreBuilder(std::u16string source = u"/data")
        : store(std::make_unique<TNTFS_FILES>(TSourceKind::Slow, std::move(source))) {
        store->FIndexFilesByNumber = true;  // as an MFT store, whose indexes these tests read
    }

    PMFT_RECORD Folder(PMFT_RECORD parent, std::u16string_view name) {
        PMFT_RECORD rec = Add(parent, name, parent ? NextRecNo() : kRootRecNo);
        rec->FileRecFlags = kRecordInUse | kRecordIsFolder;
        store->AddToFileList(rec);
        store->AddToDirList(rec);
        // As after a scan: the first record is the store's root.
        store->MFTRoot = store->FFileList.front();
        return rec;
    }

    PMFT_RECORD File(PMFT_RECORD parent, std::u16string_view name, uint64_t size,
                     uint64_t alloc = 0) {
        PMFT_RECORD rec = Add(parent, name, NextRecNo());
        rec->FileRecFlags = kRecordInUse;
        rec->FileSize = size;
        rec->AllocSize = alloc;
        store->AddToFileList(rec);
        return rec;
    }

    std::unique_ptr<TNTFS_FILES> store;

  private:
    uint64_t NextRecNo() { return next_++; }
    PMFT_RECORD Add(PMFT_RECORD parent, std::u16string_view name, uint64_t recno) {
        PMFT_RECORD rec = store->NewRecord();
        rec->RecNo = recno;
        rec->ParentMFTRec = parent;
        store->SetRecordName(rec, name);
        return rec;
    }
    uint64_t next_ = 24;
};

}  // namespace plenova::testing
