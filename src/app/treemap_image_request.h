// What an unattended job asks of the treemap image: what to draw and
// every choice that shapes the picture, in plain types, so that the job
// itself needs no drawing library. The window library draws it.
#pragma once

#include <functional>
#include <string>

#include "engine/date_time.h"
#include "engine/disk_size_info.h"
#include "treemap/treemap_colours.h"
#include "treemap/treemap_input.h"
#include "views/folder_tree.h"
#include "views/size_format.h"

namespace plenova {

struct TTreemapImageRequest {
    std::u16string fileName;  // may hold "%d"/"%t"; its extension becomes ".png"
    TDateTime localStart = 0;
    TTreemapInput input;      // sorted by allocation, descending
    TTreemapColours colours;  // with the twelve largest extensions set
    bool gradient = true;
    int width = 0, height = 0;
    bool gray = false, freeSpace = false, showAllocated = false, showNames = true;
    TSizeFormat format;
    std::function<TDiskSizeInfo(const TViewSource&)> capacity;
};

}  // namespace plenova
