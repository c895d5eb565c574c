/*
 * Gives a treemap tile its base colour, either from its file name or from its change since an
 * earlier scan. A name is reduced to a lower-case extension key, the key to a class from 0 to 11
 * by rank or by list, and the class to a palette entry, with kOtherColour when nothing matches.
 * The last key and its colour stay cached, so code that assigns the public palette or mode
 * directly must call ResetCache afterwards; changed lists take effect through
 * BuildFixedExtensionColors.
 */
#include "treemap/treemap_colours.h"

#include <cmath>

#include <algorithm>

#include "views/file_extension.h"
#include "views/hls_colour.h"

namespace plenova {

namespace {

struct TDefaultClass {
    uint32_t base;
    double factor;
    const char16_t* extensions;
};

constexpr TDefaultClass kDefaults[12] = {
    {0x1272DC, 0.7, u"mp3,ogg,wav,wma"},
    {0x06CBC6, 0.7, u"mkv,mp4,mpeg,mpg,mov,ogm,ogv,swf,webm,wmv"},
    {0x27931B, 0.8, u"bmp,gif,jpeg,jpg,pcx,png,tga,tif,tiff"},
    {0xA5286D, 1.0, u"7z,ace,arj,cab,gz,gzip,jar,rar,tar,tgz,z,zip"},
    {0x562B97, 0.9, u"exe"},
    {0xDC7C12, 0.9, u"dll"},
    {0xCB060B, 1.6, u"sys"},
    {0x871B93, 1.1, u"txt,log"},
    {0x0D0DC4, 0.9, u"vdi,vhd,vhdx,qcow"},
    {0x28966C, 0.7, u"iso,nrg,bin"},
    {0xB3E216, 0.7, u"doc,dot,wbk,docx,xls,xlsx,ppt,pptx,pub"},
    {0x153E60, 1.0, u"msi"},
};
constexpr uint32_t kDefaultOther = 0x484848;

std::u16string Trimmed(std::u16string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && text[first] <= u' ')
        ++first;
    while (last > first && text[last - 1] <= u' ')
        --last;
    return std::u16string(text.substr(first, last - first));
}

}  // namespace

TTM_PALLETE DefaultPalette() {
    TTM_PALLETE palette{};
    for (size_t i = 0; i < 12; ++i)
        palette[i] = ScaleLuminance(kDefaults[i].base, kDefaults[i].factor);
    palette[kOtherColour] = kDefaultOther;
    return palette;
}

TTM_FILEEXTENSIONS DefaultExtensionLists() {
    TTM_FILEEXTENSIONS lists;
    for (size_t i = 0; i < 12; ++i)
        lists[i] = kDefaults[i].extensions;
    return lists;
}

TTM_PALLETE ColorBlindPalette() {
    return {0xEECC88, 0x99AA44, 0x882233, 0x337711, 0x339999, 0x77CCDD, 0x7766CC,
            0x9944AA, 0x552288, 0x202020, 0x202020, 0x202020, 0x202020};
}

void TTreemapColours::BuildFixedExtensionColors() {
    ExtColorsFixed.clear();
    for (size_t i = 0; i < kPaletteSize; ++i) {
        std::u16string_view list = tm_fileextensions[i];
        while (!list.empty()) {
            const size_t comma = list.find(u',');
            std::u16string item = Trimmed(list.substr(0, comma));
            // With no comma left the view becomes empty, which ends the loop: "mp3,ogg" yields
            // mp3, then ogg.
            list =
                comma == std::u16string_view::npos ? std::u16string_view() : list.substr(comma + 1);
            // ".mp3" is typed as often as "mp3": the dots are not part of it.
            item.erase(0, item.find_first_not_of(u'.'));
            // Trimmed again because a blank may follow the dots, as in ". mp3"; an item of dots
            // alone is empty by now and gets skipped.
            item = Trimmed(item);
            if (item.empty()) continue;
            for (auto& c : item)
                if (c >= u'A' && c <= u'Z') c += 32;
            // emplace leaves an existing key alone, which is what lets the first class win. The
            // thirteenth list is folded into class 11.
            ExtColorsFixed.emplace(u"." + item, std::min<size_t>(i, 11));
        }
    }
    ResetCache();
}

void TTreemapColours::SetTop12(std::vector<std::u16string> top12) {
    ExtSizesTop12 = std::move(top12);
    ResetCache();
}

uint32_t TTreemapColours::GetExtensionColor(std::u16string_view name) {
    // The key as ExtensionKey makes it, built without allocating: most tiles
    // in a row share their extension and end at the cache.
    std::u16string_view ext = ExtensionOf(name);
    // An overlong extension counts as none and is looked up under the empty key.
    if (ext.size() > 15) ext = {};
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    bool cached = ext.size() == GFC_LastExt.size();
    for (size_t i = 0; cached && i < ext.size(); ++i)
        cached = lower(ext[i]) == GFC_LastExt[i];
    if (cached) return GFC_LastResult;
    GFC_LastExt.resize(ext.size());
    for (size_t i = 0; i < ext.size(); ++i)
        GFC_LastExt[i] = lower(ext[i]);
    size_t colourClass = kOtherColour;
    if (bColorBySize) {
        // The position in the list is the class, so the order given to SetTop12 picks the colour.
        for (size_t k = 0; k < ExtSizesTop12.size() && k < 12; ++k)
            if (ExtSizesTop12[k] == GFC_LastExt) {
                colourClass = k;
                break;
            }
    } else if (const auto it = ExtColorsFixed.find(GFC_LastExt); it != ExtColorsFixed.end()) {
        colourClass = it->second;
    }
    // The colour is cached, not the class, so a new palette shows only after a reset.
    GFC_LastResult = tm_pallete[colourClass];
    return GFC_LastResult;
}

uint32_t ChangeColour(TTileChange change, double share) {
    constexpr uint32_t kGrey = 0x909090, kRed = 0x2020D8, kGreen = 0x30B030, kNew = 0x0090FF;
    if (change == TTileChange::New) return kNew;
    if (change == TTileChange::Unchanged) return kGrey;
    // The square root: small changes already show.
    const double t = std::clamp(std::sqrt(std::fabs(share)), 0.0, 1.0);
    // The direction comes from change alone, as the sign of share was dropped above. Growth by a
    // quarter gives t = 0.5, so the lowest byte moves from 144 halfway to 216, which is 180.
    const uint32_t to = change == TTileChange::Grown ? kRed : kGreen;
    uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double from = double((kGrey >> shift) & 0xFF), target = double((to >> shift) & 0xFF);
        mixed |= uint32_t(std::lround(from + (target - from) * t)) << shift;
    }
    return mixed;
}

}  // namespace plenova
