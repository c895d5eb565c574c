// The English names of the language codes a catalogue folder may carry
// ("de" German, "pt_BR" Brazilian Portuguese), for the language chooser and
// the Language command's caption.
#pragma once

#include <string>
#include <string_view>

namespace plenova {

// The name of code (exact, case as listed), or empty when it is not listed.
std::string LanguageName(std::string_view code);

}  // namespace plenova
