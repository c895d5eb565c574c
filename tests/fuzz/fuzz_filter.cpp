// A filter text parsed, then matched against a small tree in name and path
// mode, and applied to the whole store.
#include "engine/file_name_encoding.h"
#include "engine/store_builder.h"
#include "filter/filter_match.h"
#include "filter/filter_parse.h"
#include "filter/filter_results.h"
#include "fuzz_util.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InitOnce();
    // Built on the first input and kept for all later ones, so the marks FilterResults sets carry
    // over from one input to the next.
    static testing::StoreBuilder* builder = [] {
        auto* b = new testing::StoreBuilder(u"/f");
        PMFT_RECORD root = b->Folder(nullptr, u"/f");
        PMFT_RECORD sub = b->Folder(root, u"Sub dir");
        b->File(sub, u"a.TXT", 100, 4096);
        b->File(root, u"Café.jpeg", 5000, 8192);
        b->File(root, u"noext", 0, 0);
        b->store->CalculateDirSizes(true, false, true, false, false);
        return b;
    }();
    const std::u16string text =
        BytesToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    for (bool fullpath : {false, true}) {
        TFilters_AND filters;
        // A copy, because ParseFilter may switch it on; FilterResults below takes the mode as the
        // loop gave it.
        bool path = fullpath;
        ParseFilter(text, filters, path);
        TMatchContext context;
        context.separator = u'/';
        for (const TMFT_RECORD* r : builder->store->FFileList)
            MatchRecord(*r, filters, path, TSizeTerms::Evaluated, context);
        // Forced, so that a blank text clears the marks of the previous input instead of leaving
        // them.
        FilterResults(*builder->store, text, u"", true, fullpath, false);
    }
    FoldersOnlyFilterActive(text, true);
    return 0;
}
