// Writes the three MFT dump forms of a fixture volume: the table (the $MFT
// content as ntfscat gives it) followed by the "VOLDATA2" trailer, the older
// "VOLDATA" trailer, or nothing. The geometry comes from the image's boot
// sector, the table's valid length from the table itself.
//
//   make-fixture-dumps IMAGE TABLE OUTPUT-PREFIX DRIVE-LETTER
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "engine/mft/boot_sector.h"
#include "fixtures/mft_record_builder.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: make-fixture-dumps IMAGE TABLE OUTPUT-PREFIX DRIVE-LETTER\n";
        return 2;
    }
    std::ifstream image(argv[1], std::ios::binary);
    uint8_t sector[plenova::kBootSectorSize] = {};
    if (!image.read(reinterpret_cast<char*>(sector), sizeof sector)) {
        std::cerr << "cannot read the boot sector of " << argv[1] << "\n";
        return 1;
    }
    plenova::TNTFS_VOLUME_DATA_BUFFER volume{};
    if (const std::string error = plenova::ParseNtfsBootSector(sector, volume); !error.empty()) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::ifstream tableFile(argv[2], std::ios::binary);
    const std::vector<uint8_t> table((std::istreambuf_iterator<char>(tableFile)), {});
    volume.MftValidDataLength = static_cast<int64_t>(table.size());
    const std::string prefix = argv[3];
    using plenova::fixtures::DumpTrailer;
    plenova::fixtures::WriteDumpFile(prefix + "-voldata2.mft", table, DumpTrailer::VolData2, volume,
                                     argv[4][0]);
    plenova::fixtures::WriteDumpFile(prefix + "-voldata.mft", table, DumpTrailer::VolData, volume);
    plenova::fixtures::WriteDumpFile(prefix + "-bare.mft", table, DumpTrailer::None, volume);
    return 0;
}
