// The extension a file is typed by, the same for the file types, the
// treemap's colours, the icons and "Select" of a type.
#pragma once

#include <string_view>

namespace plenova {

// The name's last suffix with its dot (".txt"); when that suffix is a
// version number and a suffix of letters comes before it, that one
// ("libc.so.6" and "libstdc++.so.6.0.30" are ".so"). A name whose suffixes
// are all numbers keeps its last (".1" of "bash.1"). Empty without a dot.
std::u16string_view ExtensionOf(std::u16string_view name);

}  // namespace plenova
