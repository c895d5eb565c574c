// Drawing the treemap of the folder tree into a 24-bit image: the sources
// side by side (with their free space when asked), or one zoomed item;
// every folder's area cut among its children, every file a shaded cushion,
// labels where they fit. The window and the command line draw through this.
//
// The drawing reads the records, not the tree's nodes: it shows the rows
// the tree shows ("Files in" groups included) without building them, so a
// lazily loaded tree stays as small as what is open, and the tree may be
// read and built on another thread while a drawing is made.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "engine/disk_size_info.h"
#include "treemap/cushion.h"
#include "treemap/treemap_colours.h"
#include "treemap/treemap_input.h"
#include "treemap/treemap_tiles.h"
#include "views/folder_tree.h"

namespace plenova {

struct TTreemapOptions {
    int Width = 1920;
    int Height = 1080;
    bool OnScreen = false;       // a 4-pixel border; otherwise none
    bool ShowFreeSpace = false;  // each source's free space beside it
    bool Gray = false;           // shades of gray
    bool ShowAllocated = false;  // tile areas by allocated size
    bool ShowNames = true;       // folder headers and file labels
    int Dpi = 96;                // text metrics scale with it
    TTreeItem Zoom;              // draw this item alone (none: the sources)
    TSizeFormat Format;
    QStringList Drives;       // drive-list captions for root names
    QString FontFamily;       // empty: the application's font
    int LabelFontPixels = 0;  // label font height; 0: 0.8 × MulDiv(12, Dpi, 96)
    // Total and free space of a source, for free space.
    std::function<TDiskSizeInfo(const TViewSource&)> Capacity;
    // Whole percent while a store of more than 1,000,000 records is drawn.
    std::function<void(int)> OnProgress;
    // Tiles coloured by their change since the scan compared with (none: by
    // their extensions).
    const TTreeComparison* ChangeColours = nullptr;
    // Keep every tile drawn in the result (a window's drawing); an image
    // written to a file needs none.
    bool KeepTiles = true;
    // Time layout, shading and labels separately (two clock reads per tile).
    bool MeasureTimings = false;
    // An image of the same size to draw into again, and the tiles of an
    // earlier drawing (their memory is taken over).
    QImage* Reuse = nullptr;
    TTreemapTiles* ReuseTiles = nullptr;
};

struct TFreeSpaceRect {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

struct TTreemapTimings {
    double LayoutMs = 0, ShadingMs = 0, LabelsMs = 0, TotalMs = 0;
};

struct TTreemapResult {
    bool Drawn = false;
    QImage Image;  // RGB888
    QString Caption;
    std::vector<TFreeSpaceRect> FreeSpaceRect;  // one per source, when free space is shown
    TTreemapTiles Tiles;                        // every tile drawn, indexed
    TTreemapTimings Timings;
};

// Draws the treemap; every tile drawn is in the result. Nothing is drawn
// without sources or without the twelve largest extensions in colours.
// Each folder's children are laid out largest first in an order of the
// drawing's own (the tree's, when it is sorted descending by size or
// allocation, else by allocation).
TTreemapResult DrawTreemap(const TTreemapInput& input, const TTreemapColours& colours,
                           const TShading& shading, const TTreemapOptions& options);

// The name with its extension made ".png" (any other extension replaced).
std::u16string PngFileName(std::u16string name);

// Draws the image in full (no fast draw) and writes it to fileName as it
// stands through a temporary file, creating the folder. Throws
// std::invalid_argument for a size below 1, std::runtime_error when the
// image cannot be allocated or nothing can be drawn, std::system_error when
// the file cannot be written.
void WriteTreemapImage(const std::u16string& fileName, const TTreemapInput& input,
                       const TTreemapColours& colours, TShading shading, TTreemapOptions options);

// The headless image: "%d"/"%t" replaced from localStart, the extension made
// ".png", then written as WriteTreemapImage does. Returns the file written.
std::u16string SaveTreemapImage(const std::u16string& fileName, TDateTime localStart,
                                const TTreemapInput& input, const TTreemapColours& colours,
                                TShading shading, TTreemapOptions options);

// Encodes an RGB888 image as a 24-bit PNG.
QByteArray EncodePng(const QImage& image);

}  // namespace plenova
