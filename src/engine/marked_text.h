// English texts of the interface written down away from where they are
// shown (tables of captions, texts handed on and translated later) carry
// this mark, so the catalogue's text extraction finds them. It changes
// nothing at run time: the text is translated where it is shown.
#pragma once

#include <functional>
#include <string>

namespace plenova {

// Looks a marked English text up in the interface's language (engine code
// that composes texts takes one; without it the English stands).
using TTextTranslation = std::function<std::string(const char* english)>;

constexpr const char* TrNoop(const char* english) {
    return english;
}

}  // namespace plenova
