/*
 * Builds, publishes and applies the table that name comparisons go through. Whatever a table is
 * made from, it ends in Publish, which stores a copy and swaps the gTable pointer that readers
 * load without a lock. NameFoldTable makes a default on first use, so CompareNames and FoldText
 * also work before InitNameFoldTable has run. Replaced tables are kept for readers still using
 * them, so each replacement costs another 128 KB.
 */
#include "engine/name_fold.h"

#include <algorithm>

#include <locale.h>
#include <wctype.h>
#include <atomic>
#include <clocale>
#include <cwctype>
#include <fstream>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace plenova {

namespace {

std::atomic<const uint16_t*> gTable{nullptr};
std::mutex gTablesLock;

// Every table ever published; readers may still hold an older one.
std::vector<std::unique_ptr<TFoldTable>>& PublishedTables() {
    static std::vector<std::unique_ptr<TFoldTable>> tables;
    return tables;
}

void Publish(const TFoldTable& table) {
    auto copy = std::make_unique<TFoldTable>(table);
    std::lock_guard lock(gTablesLock);
    // The release store pairs with the readers' acquire loads: whoever sees the pointer also sees
    // the filled entries. Moving the unique_ptr afterwards leaves the array where it is.
    gTable.store(copy->data(), std::memory_order_release);
    PublishedTables().push_back(std::move(copy));
}

const uint16_t* InstallDefaultTable() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A table published before the first lookup must not be replaced by the default.
        if (gTable.load(std::memory_order_acquire)) return;
        TFoldTable table = BuildUpcaseTable();
        FoldUpcaseTable(table);
        Publish(table);
    });
    return gTable.load(std::memory_order_acquire);
}

// The caller frees the result. Null means none of these locales is installed, and BuildUpcaseTable
// then uses the process's current one.
locale_t Utf8CaseLocale() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (locale_t loc = newlocale(LC_CTYPE_MASK, name, nullptr)) return loc;
    }
    return nullptr;
}

std::string ExecutableFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return {};
    // readlink writes no closing NUL; its return value is the length.
    path.resize(static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The 51 accented letters and the plain letter each folds to.
constexpr std::u16string_view kAccented = u"àáâãäçèéêëìíîïñòóôõöùúûüýÿÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ";
constexpr std::u16string_view kPlain = u"aaaaaceeeeiiiinooooouuuuyyaaaaaceeeeiiiinooooouuuuy";
// FoldUpcaseTable pairs the two strings by position and uses the accented letters as indexes into
// 256 entries.
static_assert(kAccented.size() == 51 && kPlain.size() == 51);
static_assert(std::all_of(kAccented.begin(), kAccented.end(), [](char16_t c) { return c < 256; }));

}  // namespace

const uint16_t* NameFoldTable() {
    const uint16_t* table = gTable.load(std::memory_order_acquire);
    return table ? table : InstallDefaultTable();
}

void InstallNameFoldTable(const TFoldTable& table) {
    Publish(table);
}

TFoldTable BuildUpcaseTable() {
    TFoldTable table;
    locale_t loc = Utf8CaseLocale();
    for (size_t c = 0; c < kFoldTableEntries; ++c) {
        // Half of a surrogate pair has no case of its own and maps to itself.
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        wint_t upper = static_cast<wint_t>(c);
        if (!surrogate) upper = loc ? towupper_l(upper, loc) : towupper(upper);
        // An upper-case form outside the BMP starts with its high surrogate.
        table[c] = upper > 0xFFFF ? static_cast<uint16_t>(0xD800 + ((upper - 0x10000) >> 10))
                                  : static_cast<uint16_t>(upper);
    }
    if (loc) freelocale(loc);
    return table;
}

void FoldUpcaseTable(TFoldTable& table) {
    // Every accented letter is in Latin-1: one small map instead of a
    // search per entry (this runs at every start).
    std::array<uint16_t, 256> plain{};
    for (size_t i = 0; i < kAccented.size(); ++i)
        plain[kAccented[i]] = kPlain[i];
    // The lookup goes by an entry's value, not its index: once upper-cased, the entry of é holds
    // É, and plain[É] is e.
    for (auto& value : table)
        if (value < plain.size() && plain[value]) value = plain[value];
    // These entries still hold capitals from the upper-case table. Left so, e would be 69 while é
    // is 101, and the two would differ.
    for (uint16_t c = 'a'; c <= 'z'; ++c)
        table[c] = c;
    for (uint16_t c = 'A'; c <= 'Z'; ++c)
        table[c] = c + 32;
}

void InitNameFoldTable(const std::string& programFolder) {
    const std::string folder = programFolder.empty() ? ExecutableFolder() : programFolder;
    // Opened at its end, so that tellg gives the size; a file of any other size is ignored.
    std::ifstream file(folder + "/upcase.dat", std::ios::binary | std::ios::ate);
    if (file && file.tellg() == static_cast<std::streamoff>(kFoldTableBytes)) {
        unsigned char bytes[kFoldTableBytes];
        file.seekg(0);
        if (file.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
            TFoldTable table;
            // Low byte first, whatever the machine's byte order: bytes 0x41 0x00 give 0x0041.
            for (size_t c = 0; c < kFoldTableEntries; ++c)
                table[c] = static_cast<uint16_t>(bytes[2 * c] | bytes[2 * c + 1] << 8);
            Publish(table);
            return;
        }
    }
    TFoldTable table = BuildUpcaseTable();
    FoldUpcaseTable(table);
    Publish(table);
}

void LoadNameFoldTableFromUpcase(std::u16string_view upcase) {
    TFoldTable table;
    for (size_t c = 0; c < kFoldTableEntries; ++c)
        table[c] = c < upcase.size() ? upcase[c] : static_cast<uint16_t>(c);
    FoldUpcaseTable(table);
    Publish(table);
}

int32_t CompareNames(const char16_t* a, const char16_t* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    // Loaded once, so a table swapped in meanwhile cannot change the order halfway through a name.
    const uint16_t* fold = NameFoldTable();
    for (;; ++a, ++b) {
        const int32_t va = fold[static_cast<uint16_t>(*a)];
        const int32_t vb = fold[static_cast<uint16_t>(*b)];
        if (va != vb) return va - vb;
        // Either end stops the walk, whatever the table folds a unit to (a
        // damaged volume table may fold letters to 0): the shorter name first.
        if (*a == 0 || *b == 0) return *a == 0 ? (*b == 0 ? 0 : -1) : 1;
    }
}

// Works in place and keeps the length; unlike CompareNames it does not stop at a NUL.
void FoldText(std::u16string& text) {
    const uint16_t* fold = NameFoldTable();
    for (auto& unit : text)
        unit = fold[static_cast<uint16_t>(unit)];
}

}  // namespace plenova
