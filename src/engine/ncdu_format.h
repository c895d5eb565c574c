// The JSON export format of the Linux disk tools (ncdu 1.9 and later, ncdu 2,
// gdu): [major, minor, {metadata}, [root info, items...]], where an item is
// an info object for a file and an array [info, items...] for a folder.
// Plenova reads major version 1 (any minor) and writes 1.2.
#pragma once

#include <string>

namespace plenova {

inline constexpr int kNcduMajorVersion = 1;
inline constexpr int kNcduMinorVersion = 2;

// Whether a scan target is such an export: a regular file named ".json" (any
// case, the reader then says what is wrong with it), or any file whose
// content, after optional blanks (and gzip compression), starts with "[" and
// a number.
bool IsNcduExportSource(const std::string& path);

}  // namespace plenova
