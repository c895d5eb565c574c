// Walks a folder as a scan does (listing, records, totals) and prints its
// totals, like `du -s`, always with the folder walk: the MFT benchmark uses
// it for the walk through an NTFS mount, which the command line would read
// through the volume's MFT instead.
#include <cstdio>

#include "engine/file_name_encoding.h"
#include "engine/ntfs_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: walk-summary FOLDER\n");
        return 2;
    }
    using namespace plenova;
    TNTFS_FILES store(TSourceKind::Slow, BytesToUtf16(argv[1]));
    store.ProcessMFTRecords();
    store.CalculateDirSizes(true, false, true, false, false);
    if (store.WasError) {
        std::fprintf(stderr, "%s\n", Utf16ToBytes(store.ErrorMEssage).c_str());
        return 1;
    }
    const TMFT_RECORD& root = *store.MFTRoot;
    std::printf("%llu\t%s\t(%lld files, %lld folders, %llu bytes)\n",
                static_cast<unsigned long long>(root.SubFoldersTotSizeAlloc / 1024), argv[1],
                static_cast<long long>(root.SubFoldersNumFiles()),
                static_cast<long long>(root.SubFoldersNumDirs()),
                static_cast<unsigned long long>(root.SubFoldersTotSize));
    return 0;
}
