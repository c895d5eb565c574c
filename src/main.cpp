// Plenova start-up. Until the command line and the window arrive, the program
// scans the targets it is given — folders, NTFS devices, images or mount
// points, MFT dump files — and prints their totals, like `du -s`.
#include <strings.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/file_name_encoding.h"
#include "engine/mft/volume_source.h"
#include "engine/name_fold.h"
#include "engine/scan_thread.h"

namespace {

using namespace plenova;

void PrintUsage() {
    std::printf(
        "usage: plenova [--version] TARGET...\n"
        "Scans each TARGET and prints its allocated size in KiB, its path, and its\n"
        "file, folder and byte counts. A TARGET is a folder, an NTFS block device,\n"
        "image file or mount point (read raw through its master file table; needs\n"
        "read access to the device), or an MFT dump file (*.mft).\n");
}

TSourceKind KindOf(const std::string& target) {
    struct stat info {};
    const bool isDir = ::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (target.size() > 4 && strcasecmp(target.c_str() + target.size() - 4, ".mft") == 0)
        return TSourceKind::DumpFile;
    if (!isDir && HasNtfsBootSector(target)) return TSourceKind::Volume;
    return TSourceKind::Slow;
}

int Scan(const std::string& target) {
    try {
        TNTFS_FILES store(KindOf(target), BytesToUtf16(target));
        TMFTThread scan(store);
        scan.Start();
        scan.WaitFor();
        if (store.WasError) {
            std::fprintf(stderr, "plenova: %s\n", Utf16ToBytes(store.ErrorMEssage).c_str());
            return 1;
        }
        const TMFT_RECORD& root = *store.MFTRoot;
        std::printf("%llu\t%s\t(%d files, %d folders, %llu bytes)\n",
                    static_cast<unsigned long long>(root.SubFoldersTotSizeAlloc / 1024),
                    target.c_str(), root.SubFoldersNumFiles, root.SubFoldersNumDirs,
                    static_cast<unsigned long long>(root.SubFoldersTotSize));
        if (store.FUnreadableFolders > 0)
            std::fprintf(stderr, "plenova: %lld folders of %s could not be read\n",
                         static_cast<long long>(store.FUnreadableFolders), target.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plenova: %s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    InitNameFoldTable();
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Plenova %s\n", PLENOVA_VERSION);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("Plenova %s\n", PLENOVA_VERSION);
        PrintUsage();
        return 0;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
        status |= Scan(argv[i]);
    return status;
}
