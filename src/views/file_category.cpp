/*
 * Sorts a media type into one broad category by a fixed series of tests in which the first match
 * wins. CategoryOfMediaType holds the type's own name against exact names, prefixes and
 * substrings, and turns to the inherited types where the name alone does not settle it. The order
 * of the tests carries the meaning, since one type can satisfy several of them. The sets are built
 * on first use and only read afterwards.
 */
#include "views/file_category.h"

#include <QSet>

#include "engine/marked_text.h"

namespace plenova {

namespace {

using TNames = QSet<QString>;

// Names match exactly, case included, so a further package format needs its own entry. The static
// is initialised once, on the first call, and the language lets only one thread do it.
const TNames& PackageTypes() {
    static const TNames names = {"application/vnd.debian.binary-package",
                                 "application/x-deb",
                                 "application/x-rpm",
                                 "application/x-redhat-package-manager",
                                 "application/x-source-rpm",
                                 "application/vnd.android.package-archive",
                                 "application/vnd.snap",
                                 "application/vnd.flatpak",
                                 "application/vnd.flatpak.ref",
                                 "application/x-iso9660-appimage",
                                 "application/vnd.appimage",
                                 "application/x-msi",
                                 "application/x-xpinstall",
                                 "application/x-alpine-package"};
    return names;
}

// A type such as "application/x-java-archive" is found here by its own name before any inherited
// archive type is looked at, which keeps it a library.
const TNames& LibraryTypes() {
    static const TNames names = {"application/x-sharedlib",       "application/x-archive",
                                 "application/x-object",          "application/x-java-archive",
                                 "application/x-python-bytecode", "application/x-ms-shortcut"};
    return names;
}

// Several text types count as documents only because this set is asked before IsSourceText, whose
// "text/" prefix would claim "text/csv" or "text/html" as source code.
const TNames& DocumentTypes() {
    static const TNames names = {"application/pdf",
                                 "application/postscript",
                                 "application/rtf",
                                 "text/rtf",
                                 "application/msword",
                                 "application/epub+zip",
                                 "application/x-mobipocket-ebook",
                                 "application/x-fictionbook+xml",
                                 "application/x-abiword",
                                 "text/plain",
                                 "text/markdown",
                                 "text/x-markdown",
                                 "text/csv",
                                 "text/html",
                                 "application/xhtml+xml",
                                 "text/x-tex",
                                 "application/x-dvi"};
    return names;
}

// Document families named by their prefix.
bool IsOfficeDocument(const QString& name) {
    // The "application/vnd.ms-" prefix is wide enough to take in
    // "application/vnd.ms-cab-compressed" as well, so ArchiveTypes has to be asked before this
    // function.
    return name.startsWith(QLatin1String("application/vnd.oasis.opendocument.")) ||
           name.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument.")) ||
           name.startsWith(QLatin1String("application/vnd.ms-")) ||
           name.startsWith(QLatin1String("application/vnd.apple."));
}

// Asked twice: for the type's own name and, after the documents, for its ancestors, so a format
// that merely inherits from "application/zip" becomes an archive unless an earlier test claims it.
const TNames& ArchiveTypes() {
    static const TNames names = {"application/zip",
                                 "application/gzip",
                                 "application/x-gzip",
                                 "application/x-tar",
                                 "application/x-xz",
                                 "application/x-bzip",
                                 "application/x-bzip2",
                                 "application/zstd",
                                 "application/x-zstd",
                                 "application/x-7z-compressed",
                                 "application/vnd.rar",
                                 "application/x-rar",
                                 "application/x-rar-compressed",
                                 "application/x-lzma",
                                 "application/x-lz4",
                                 "application/x-lzip",
                                 "application/x-lzop",
                                 "application/x-compress",
                                 "application/x-cpio",
                                 "application/x-arj",
                                 "application/x-lha",
                                 "application/x-ace",
                                 "application/vnd.ms-cab-compressed",
                                 "application/x-stuffit",
                                 "application/vnd.squashfs",
                                 "application/x-compressed-tar"};
    return names;
}

// The source code a text type holds: programming languages, scripts and
// build and data files; logs are not.
bool IsSourceText(const QString& name, const QStringList& ancestors) {
    static const TNames scripts = {
        "application/x-shellscript", "application/javascript", "application/ecmascript",
        "application/json",          "application/xml",        "application/x-yaml",
        "application/toml",          "application/sql",        "application/x-perl",
        "application/x-php",         "application/x-ruby",     "application/x-csh",
        "application/x-awk",         "application/x-m4"};
    // Without this line the prefix test below would make a log source code; refused here,
    // "text/x-log" ends as Other.
    if (name == QLatin1String("text/x-log")) return false;
    // The ancestors bring in types outside "text/" that the set does not list but that inherit
    // from plain text.
    return name.startsWith(QLatin1String("text/")) || scripts.contains(name) ||
           ancestors.contains(QLatin1String("text/plain"));
}

bool AnyOf(const QStringList& ancestors, const TNames& names) {
    for (const QString& ancestor : ancestors)
        if (names.contains(ancestor)) return true;
    return false;
}

bool IsDiskImage(const QString& name, const QStringList& ancestors) {
    // Parts of names are enough: "application/x-cd-image" matches by "cd-image",
    // "application/x-qemu-disk" by its ending.
    auto disk = [](const QString& n) {
        return n.contains(QLatin1String("disk-image")) || n.contains(QLatin1String("cd-image")) ||
               n.contains(QLatin1String("diskimage")) || n.endsWith(QLatin1String("-disk"));
    };
    if (disk(name)) return true;
    for (const QString& ancestor : ancestors)
        if (disk(ancestor)) return true;
    return false;
}

}  // namespace

TFileCategory CategoryOfMediaType(const QString& name, const QStringList& ancestors) {
    if (name.isEmpty() || name == QLatin1String("application/octet-stream"))
        return TFileCategory::Other;
    if (PackageTypes().contains(name)) return TFileCategory::Packages;
    if (IsDiskImage(name, ancestors)) return TFileCategory::DiskImages;
    if (name.startsWith(QLatin1String("image/"))) return TFileCategory::Images;
    if (name.startsWith(QLatin1String("video/"))) return TFileCategory::Videos;
    if (name.startsWith(QLatin1String("audio/"))) return TFileCategory::Audio;
    if (LibraryTypes().contains(name)) return TFileCategory::Libraries;
    // Office formats are mostly zip files: an archive by its own type first,
    // a document by its own type next, an archive by what it inherits last.
    if (ArchiveTypes().contains(name)) return TFileCategory::Archives;
    // A ".docx" type is not in ArchiveTypes, matches the
    // "application/vnd.openxmlformats-officedocument." prefix and ends here; the next test would
    // find its zip ancestor and call it an archive.
    if (DocumentTypes().contains(name) || IsOfficeDocument(name)) return TFileCategory::Documents;
    if (AnyOf(ancestors, ArchiveTypes())) return TFileCategory::Archives;
    if (IsSourceText(name, ancestors)) return TFileCategory::SourceCode;
    return TFileCategory::Other;
}

QString CategoryName(TFileCategory category) {
    // The names stand in the order of the enumerators, since the value is the index: SourceCode is
    // 6 and gives "Source code". A new category has to go in at the same place in both and raise
    // kFileCategoryCount.
    static const char* const names[kFileCategoryCount] = {
        TrNoop("Images"),   TrNoop("Videos"),    TrNoop("Audio"),       TrNoop("Documents"),
        TrNoop("Archives"), TrNoop("Libraries"), TrNoop("Source code"), TrNoop("Disk images"),
        TrNoop("Packages"), TrNoop("Other")};
    const auto index = static_cast<int>(category);
    // A value cast from outside 0 to 9 gives an empty string instead of reading past the array.
    return index >= 0 && index < kFileCategoryCount ? QString::fromLatin1(names[index]) : QString();
}

}  // namespace plenova
