/*
 * Runs an external builder through the shell and turns its exit status into a folder, a reason to
 * skip or a test failure. The outcome is kept per name for the life of the process, so asking
 * again doesn't run the builder again. A second helper turns a record's full path into one that
 * can be compared between sources.
 */
#include "ntfs/fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>

#include <sys/wait.h>

#include "engine/file_name_encoding.h"

namespace plenova::testing {

Fixture BuildFixture(const std::string& name) {
    static std::map<std::string, Fixture> built;
    if (auto it = built.find(name); it != built.end()) return it->second;
    const std::string command = std::string(PLENOVA_FIXTURE_BUILDER) + " " +
                                PLENOVA_FIXTURE_DESCRIPTIONS + "/" + name + ".fixture " +
                                PLENOVA_FIXTURE_CACHE + " " + PLENOVA_FIXTURE_DUMPER + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> chunk;
    while (size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
        output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    Fixture f;
    // The folder is the last line of the output. With a single line rfind gives npos, and npos + 1
    // wraps to 0, so the whole text is taken.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        f.folder = output.substr(output.rfind('\n') + 1);
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        f.why = output;
    else
        ADD_FAILURE() << "fixture " << name << " failed to build:\n" << output;
    return built[name] = f;
}

std::string PathBelowRoot(const TNTFS_FILES& store, const TMFT_RECORD* rec) {
    std::u16string path = store.GetRecordPath(rec);
    path.erase(0, store.GetRecordPath(store.MFTRoot, false, true).size());
    for (auto& unit : path)
        if (unit == u'\\') unit = u'/';
    return Utf16ToBytes(path);
}

}  // namespace plenova::testing
