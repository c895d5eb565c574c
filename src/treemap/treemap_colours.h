// The colours of treemap tiles: a palette of thirteen colours, tiles coloured
// by the rank of their extension's total size or by user-defined extension
// lists, with a one-entry cache for runs of files of one type.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plenova {

inline constexpr size_t kPaletteSize = 13;
inline constexpr size_t kOtherColour = 12;               // everything else, background, free space
using TTM_PALLETE = std::array<uint32_t, kPaletteSize>;  // 0xBBGGRR
using TTM_FILEEXTENSIONS = std::array<std::u16string, kPaletteSize>;  // "mp3,ogg", no dots

TTM_PALLETE DefaultPalette();
TTM_FILEEXTENSIONS DefaultExtensionLists();
TTM_PALLETE ColorBlindPalette();
inline constexpr uint32_t kGrayTileColour = 0xE0E0E0;

// A tile's colour by how much it changed since an earlier scan: grey for no
// change, towards deep red as it grew and deep green as it shrank (the full
// colour at a doubling or at nothing left; share is the change over the
// size then), orange for what is new.
enum class TTileChange { Unchanged, Grown, Shrunk, New };
uint32_t ChangeColour(TTileChange change, double share);

class TTreemapColours {
  public:
    TTreemapColours() { BuildFixedExtensionColors(); }

    TTM_PALLETE tm_pallete = DefaultPalette();
    TTM_FILEEXTENSIONS tm_fileextensions = DefaultExtensionLists();
    bool bColorBySize = true;

    // Rebuilds the extension -> class list from tm_fileextensions; an
    // extension listed twice keeps its first class. Resets the cache.
    void BuildFixedExtensionColors();
    // The twelve largest extension keys of the summary ("*" fillers).
    void SetTop12(std::vector<std::u16string> top12);
    const std::vector<std::u16string>& Top12() const { return ExtSizesTop12; }
    // Forgets the cached colour (palette, lists or mode changed).
    void ResetCache() {
        GFC_LastExt.assign(1, u'*');
        GFC_LastResult = 0;
    }
    // Base colour of a tile named name.
    uint32_t GetExtensionColor(std::u16string_view name);

  private:
    std::unordered_map<std::u16string, size_t> ExtColorsFixed;  // ".ext" -> class 0-11
    std::vector<std::u16string> ExtSizesTop12;
    std::u16string GFC_LastExt = u"*";
    uint32_t GFC_LastResult = 0;
};

}  // namespace plenova
