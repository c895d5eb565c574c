#include "app/scan_result.h"

namespace plenova {

void TScanResult::LoadViews(const TTreeLoadOptions& load) {
    auto tree = std::make_unique<TFolderTree>();
    LoadError = tree->LoadTree(Session->Stores(), load);
    Tree = std::move(tree);
    Summary = BuildExtensionSummary(Session->Stores());
}

void TScanResult::Refilter(const TFilterSpec& filters, TTreeLoadOptions load) {
    const bool foldersOnly = filters.FoldersOnly();
    for (auto& store : Session->Stores()) {
        store->FilterResults(filters.include, filters.exclude, /*ForceFilterFlag=*/true,
                             filters.matchPath, foldersOnly);
        store->CalculateDirSizes(/*reset=*/true, store->WasCSVFile, store->CSVHasFilesFlag,
                                 /*foldersonlyfilter=*/foldersOnly, /*ignorefilter=*/foldersOnly);
    }
    load.FoldersOnlyFilter = foldersOnly;
    LoadViews(load);
}

}  // namespace plenova
