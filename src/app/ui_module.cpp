#include "app/ui_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "app/elevation.h"

#ifndef PLENOVA_VERSION
#define PLENOVA_VERSION "0"
#endif
// From the program's folder to the folder the library installs to.
#ifndef PLENOVA_UI_MODULE_DIR
#define PLENOVA_UI_MODULE_DIR "../lib/plenova"
#endif

namespace plenova {

namespace {

const TUiModuleEntries* LoadUiModule() {
    std::string failures;
    for (const std::string& path : UiModuleCandidates(SelfExecutable())) {
        std::error_code missing;
        if (!std::filesystem::exists(path, missing)) continue;
        // RTLD_NOW: a library that does not fit this program fails here,
        // with the name it misses, rather than in the middle of a run.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            failures += std::string(failures.empty() ? "" : "; ") + ::dlerror();
            continue;
        }
        auto entry = reinterpret_cast<TUiModuleEntryFunction>(::dlsym(library, kUiModuleEntryName));
        const TUiModuleEntries* entries = entry ? entry() : nullptr;
        if (!entries || std::string(entries->version) != PLENOVA_VERSION)
            throw std::runtime_error(path + " belongs to another build of Plenova");
        return entries;
    }
    if (failures.empty()) failures = std::string("no ") + kUiModuleFileName + " is installed";
    throw std::runtime_error("cannot load the window library: " + failures);
}

}  // namespace

std::vector<std::string> UiModuleCandidates(const std::string& executable) {
    // Only beside the program itself: never from the current folder.
    if (executable.empty() || executable.front() != '/') return {};
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    return {(folder / kUiModuleFileName).string(),
            (folder / PLENOVA_UI_MODULE_DIR / kUiModuleFileName).lexically_normal().string()};
}

const TUiModuleEntries& UiModule() {
    static std::once_flag once;
    static const TUiModuleEntries* entries = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        try {
            entries = LoadUiModule();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    if (!entries) throw std::runtime_error(failure);
    return *entries;
}

}  // namespace plenova
