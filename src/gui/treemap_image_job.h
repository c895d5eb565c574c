// The treemap image of an unattended job: a GUI application for the text
// (offscreen without a display), the picture drawn and written.
#pragma once

#include <string>

#include "app/treemap_image_request.h"

namespace plenova {

// Returns the file written; throws what SaveTreemapImage throws.
std::u16string SaveRequestedTreemapImage(const TTreemapImageRequest& request);

}  // namespace plenova
