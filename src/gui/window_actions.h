// The window's commands, one typed member each. The window creates them
// (with their object names, captions and shortcuts) and sets which are
// enabled; the panels connect to the ones they carry out and read the
// checked state of their options.
#pragma once

class QAction;
class QActionGroup;

namespace plenova {

struct TWindowActions {
    // File
    QAction* scan = nullptr;
    QAction* selectFolder = nullptr;
    QAction* selectCSV = nullptr;
    QAction* selectMultiple = nullptr;
    QAction* selectMFT = nullptr;
    QAction* exportResult = nullptr;  // "Export to CSV file..."
    QAction* exportFileTypes = nullptr;
    QAction* exportVisible = nullptr;
    QAction* exportTreemap = nullptr;
    QAction* dumpMFT = nullptr;
    QAction* newInstance = nullptr;
    QAction* resetConfig = nullptr;
    QAction* exit = nullptr;
    // View
    QActionGroup* displayUnits = nullptr;
    QAction* resetTreeExpansion = nullptr;
    QAction* expandAll = nullptr;
    QAction* selectParent = nullptr;
    QAction* reselectChild = nullptr;
    QAction* showFileTypes = nullptr;
    QAction* showTreemap = nullptr;
    QAction* zoom = nullptr;
    QAction* unzoom = nullptr;
    QAction* filterScanResults = nullptr;
    QAction* applyFilter = nullptr;
    // Options
    QAction* autoScan = nullptr;
    QAction* showAllocatedSize = nullptr;
    QAction* showFreeSpace = nullptr;
    QAction* showTreemapFilenames = nullptr;
    QAction* colors = nullptr;
    // The item menu
    QAction* copyPath = nullptr;
};

}  // namespace plenova
