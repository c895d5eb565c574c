// Portable devices for this run: the manager is created on first need (the
// window at start-up, a job only when a target may name a device), since
// asking the USB bus costs time that a folder job should not pay.
#pragma once

#include <string>

namespace plenova {

// Creates and registers the device manager once; false when that failed.
bool EnablePortableDevices();

// Whether a target text may name a portable device: a shell form
// ("mtp://…"), or a relative path that is not a file or folder here.
bool MayNamePortableDevice(const std::string& text);

}  // namespace plenova
