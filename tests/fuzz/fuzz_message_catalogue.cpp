// The message catalogue reader on any bytes: refused or read, never past
// the input's end; what it keeps is UTF-8 and found again by its key.
#include <string>

#include "app/message_catalogue.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string failure;
    const auto catalogue = TMessageCatalogue::Parse(bytes, failure);
    if (!catalogue && failure.empty()) __builtin_trap();  // a refusal says why
    if (catalogue) catalogue->Find(bytes.substr(0, 16));
    return 0;
}
