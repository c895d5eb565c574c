// The INI reader and the stored-text decoding.
#include <string>

#include "app/configuration.h"

using namespace plenova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TIniFile ini;
    ini.Parse(text);
    const std::string written = ini.Text();
    TIniFile again;
    again.Parse(written);
    // Compares two written forms rather than the input, whose layout the first writing may change.
    if (again.Text() != written) __builtin_trap();  // writing is stable
    TConfiguration config(ini, true);
    config.DecimalPlaces();
    config.TreeSortColumn();
    config.History(THistory::Search);
    TTreemapColours colours;
    config.LoadTreemapColours(colours);
    ini.Write("frmPlenovaMain", std::string(text.substr(0, 8)), text);
    DecodeStoredText(text);
    // Decoding what was encoded must give back the same bytes, whatever they are, or the run is
    // stopped as a failure.
    if (DecodeStoredText(EncodeStoredText(text)) != text) __builtin_trap();
    return 0;
}
