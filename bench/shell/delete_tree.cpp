// delete-tree PATH: the permanent delete of the window, on its own, for
// timing against rm -rf. Prints what it removed and any failure.
#include <cstdio>

#include "shell/permanent_delete.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: delete-tree PATH\n");
        return 2;
    }
    plenova::TDeleteReport report;
    plenova::DeletePermanently(argv[1], report);
    for (const plenova::TDeleteFailure& failure : report.failures)
        std::fprintf(stderr, "%s: %s\n", failure.path.c_str(), failure.reason.c_str());
    std::printf("%lld entries deleted\n", static_cast<long long>(report.deleted));
    return report.failures.empty() ? 0 : 1;
}
