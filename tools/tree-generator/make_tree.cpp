// Makes a deterministic folder tree for the walk benchmarks:
//   make-tree FOLDER FILES [SEED]
// About one folder per ten files, up to 10 levels deep, file sizes spread
// from empty to a few megabytes (most small, a few large and sparse), and one
// file in a hundred with a second name (hard link). An existing tree with a
// matching ".tree-complete" marker is left as it is.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-tree FOLDER FILES [SEED]\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const long files = std::atol(argv[2]);
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 1;
    const std::string marker = "files=" + std::to_string(files) + " seed=" + std::to_string(seed);
    {
        std::ifstream in(root / ".tree-complete");
        std::string existing;
        if (std::getline(in, existing) && existing == marker) return 0;
    }
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);

    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::string> folders{""};
    std::vector<int> depth{0};
    const long folderCount = std::max(1L, files / 10);
    for (long i = 1; i < folderCount; ++i) {
        size_t parent;
        do
            parent = std::uniform_int_distribution<size_t>(0, folders.size() - 1)(rng);
        while (depth[parent] >= 10);
        folders.push_back(folders[parent] + "/d" + std::to_string(i));
        depth.push_back(depth[parent] + 1);
        std::filesystem::create_directory(root.string() + folders.back());
    }
    std::vector<char> data(1 << 16, 'x');
    std::string lastFile;
    for (long i = 0; i < files; ++i) {
        const std::string& folder =
            folders[std::uniform_int_distribution<size_t>(0, folders.size() - 1)(rng)];
        const std::string path = root.string() + folder + "/f" + std::to_string(i) + ".dat";
        if (!lastFile.empty() && unit(rng) < 0.01) {
            ::link(lastFile.c_str(), path.c_str());
            continue;
        }
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) {
            std::perror(path.c_str());
            return 1;
        }
        const double r = unit(rng);
        if (r < 0.002) {
            ::ftruncate(fd, static_cast<off_t>(4e6 * (1 + unit(rng))));  // large and sparse
        } else {
            const auto size = static_cast<size_t>(std::exp(unit(rng) * std::log(16384.0))) - 1;
            if (::write(fd, data.data(), size) < 0) return 1;
        }
        ::close(fd);
        lastFile = path;
    }
    std::ofstream(root / ".tree-complete") << marker << "\n";
    return 0;
}
