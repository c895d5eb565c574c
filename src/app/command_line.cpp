/*
 * Splits the program's arguments into options and positional targets, then reads option values by
 * the rules of one table. The constructor sorts the arguments once, and the readers search the
 * stored options from the front, so the first of several options with the same name decides. The
 * table also drives which /name arguments count as options, which --name arguments are reported as
 * unknown, the defaults and the help text. Small helpers turn filter text and numbers from their
 * command-line spelling into what the rest of the program takes.
 */
#include "app/command_line.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <climits>

namespace plenova {

namespace {

// The lengths are compared first, so "export" does not match "exportfiles", and because a
// string_view need not end in a null character the length also bounds the comparison.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The search goes on behind the inserted text, so a replacement is not searched again: " |" to "|"
// turns two blanks before a bar into one, not none. from must not be empty, or the loop would not
// end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

const std::vector<TOptionDefinition>& OptionTable() {
    using K = TOptionKind;
    // Built on the first call and kept until the program ends, so pointers from FindOption stay
    // valid. The default stands for an absent or empty value, the fallback for text that is no
    // number, and the two may differ: without exportdrivecapacity the value is 1, with
    // --exportdrivecapacity=yes it is 0.
    static const std::vector<TOptionDefinition> table = {
        {"debug", K::Exact1, "", 0, "General", "1 writes the diagnostic log"},
        {"export", K::Text, "", 0, "Jobs",
         "scan, then write CSV, TSV or ncdu/gdu JSON (*.json) (%d date, %t time)"},
        {"exportfiletypes", K::Text, "", 0, "Jobs",
         "scan, then write the file-type summary as CSV"},
        {"filter", K::Text, "", 0, "Filters",
         "include filter ('apostrophes' stand for double quotes)"},
        {"filterexclude", K::Text, "", 0, "Filters", "exclude filter"},
        {"filterfullpath", K::NotZero, "1", 0, "Filters",
         "0 matches file names only, else entire paths"},
        {"exportfolders", K::NotZero, "1", 0, "Export", "0 leaves folder rows out"},
        {"exportfiles", K::NotZero, "1", 0, "Export", "0 leaves file rows out"},
        {"sortby", K::Integer, "0", 0, "Export", "0 name, 1 size, 2 allocated, 3 modified"},
        {"sortbyfiletypes", K::Integer, "1", 1, "Export", "1 size, 2 allocated, else extension"},
        {"exportmftrecno", K::Integer, "0", 0, "Export", "non-zero adds record numbers"},
        {"exportalldates", K::Integer, "0", 0, "Export",
         "non-zero adds last-access and created dates"},
        {"exportallsizes", K::Integer, "0", 0, "Export", "non-zero adds folders' own sizes"},
        {"exportsplitfilename", K::Integer, "0", 0, "Export",
         "non-zero adds root, folder, name, extension"},
        {"exportdrivecapacity", K::Integer, "1", 0, "Export",
         "non-zero adds the capacity on root rows"},
        {"exportpercentofparent", K::NotZero, "0", 0, "Export",
         "anything but 0 adds the percent of parent"},
        {"exportmaxdepth", K::Integer, "0", 0, "Export", "deepest folder level written, 0 = all"},
        {"exportlimit", K::Integer, "0", 0, "Export", "most rows written, 0 = all"},
        {"dumpmftfile", K::Text, "", 0, "Jobs",
         "write the volume's MFT to a dump file instead of scanning"},
        {"treemapimagefile", K::Text, "", 0, "Jobs", "scan, then draw the treemap as PNG"},
        {"treemapimagewidth", K::Integer, "1920", 1920, "Treemap image", "width in pixels"},
        {"treemapimageheight", K::Integer, "1080", 1080, "Treemap image", "height in pixels"},
        {"treemapimagegray", K::Exact1, "", 0, "Treemap image", "1 draws in shades of gray"},
        {"treemapimagefreespace", K::Exact1, "", 0, "Treemap image", "1 draws the free space"},
        {"treemapimageshowallocated", K::Exact1, "", 0, "Treemap image",
         "1 sizes tiles by allocation"},
        {"admin", K::Exact1, "", 0, "General", "1 relaunches with read access to devices (pkexec)"},
        {"configfolder", K::Text, "", 0, "General", "folder of Plenova3.ini"},
        {"runningas", K::Exact1, "", 0, "General", "set by the relaunch"},
        {"substlist", K::Text, "", 0, "General", "accepted and ignored (Windows drive letters)"},
        {"networklist", K::Text, "", 0, "General", "accepted and ignored (Windows drive letters)"},
        {"compare", K::Text, "", 0, "Jobs",
         "compare with an earlier scan of the target (a result file or dump): the change, new "
         "and removed files, the folders that grew and shrank most"},
        {"summary", K::Text, "", 0, "Jobs",
         "print size, allocated, files, folders; =bytes for plain numbers"},
        {"screenshot", K::Text, "", 0, "Window",
         "open the window, save it as PNG once the targets are scanned, close"},
        {"help", K::Exact1, "", 0, "General", "this text"},
        {"version", K::Exact1, "", 0, "General", "the version"},
    };
    return table;
}

const TOptionDefinition* FindOption(std::string_view name) {
    for (const TOptionDefinition& definition : OptionTable())
        if (SameName(definition.name, name)) return &definition;
    // nullptr also tells the constructor that a "--" argument is unknown or that a "/" argument is
    // a path.
    return nullptr;
}

TCommandLine::TCommandLine(std::vector<std::string> arguments) : FArguments(std::move(arguments)) {
    // FArguments must not change during this loop: arg refers to one of its strings and body is a
    // view into that string. What is kept is copied out.
    for (size_t i = 0; i < FArguments.size(); ++i) {
        const std::string& arg = FArguments[i];
        std::string_view body;
        bool known = false;
        // A bare "--" is too short to be an option and ends up among the positional arguments.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            body = std::string_view(arg).substr(2);
            known = true;
        } else if (arg.size() > 1 && arg[0] == '/') {
            // A script's /name=value: an option only when the name is known and
            // is no path (an absolute path starts with "/" too).
            const std::string_view candidate = std::string_view(arg).substr(1);
            const std::string_view name = candidate.substr(0, candidate.find('='));
            // /export=/tmp/a.csv has the name "export" and is an option; /tmp/a=b has the name
            // "tmp/a" and stays a target. A folder /export in the root reads as the option, while
            // /export/ with its closing slash is a target.
            if (name.find('/') == std::string_view::npos && FindOption(name)) body = candidate;
        }
        if (body.empty()) {
            FPositional.push_back(arg);
            continue;
        }
        // The first "=" splits, so a value may hold more of them: --filter=a=b gives the value
        // "a=b".
        const size_t eq = body.find('=');
        TOption option{std::string(body.substr(0, eq)),
                       eq == std::string_view::npos ? "1" : std::string(body.substr(eq + 1)), arg};
        // An unknown option is reported and still stored, so it shows up in the joined option text
        // as well.
        if (known && !FindOption(option.name)) FUnknown.push_back(arg);
        FOptions.push_back(std::move(option));
    }
}

std::string TCommandLine::GetCommandLineOption(std::string_view name,
                                               std::string_view defaultValue) const {
    // The first match decides even when its value is empty: --sortby= --sortby=2 gives the
    // default, not 2.
    for (const TOption& option : FOptions)
        if (SameName(option.name, name))
            return option.value.empty() ? std::string(defaultValue) : option.value;
    return std::string(defaultValue);
}

bool TCommandLine::Given(std::string_view name) const {
    // A bare --summary holds the value "1" and counts as given, and so does --summary=0;
    // --summary= does not.
    for (const TOption& option : FOptions)
        if (SameName(option.name, name)) return !option.value.empty();
    return false;
}

int TCommandLine::Integer(std::string_view name) const {
    const TOptionDefinition* definition = FindOption(name);
    const std::string value =
        GetCommandLineOption(name, definition ? definition->defaultValue : "0");
    // For treemapimagewidth, an absent option and the text "wide" both give 1920, but "0" is a
    // number and comes back as 0, so callers check the range themselves. A name outside the table
    // falls back to 0.
    return ParseInteger(value).value_or(definition ? definition->fallback : 0);
}

bool TCommandLine::Flag(std::string_view name) const {
    const TOptionDefinition* definition = FindOption(name);
    const std::string value =
        GetCommandLineOption(name, definition ? definition->defaultValue : "");
    // The text "no" switches a NotZero option on, because it is not "0", and leaves an Exact1
    // option off, because it is not "1". Options of other kinds are read like Exact1.
    if (definition && definition->kind == TOptionKind::NotZero) return value != "0";
    return value == "1";
}

std::string TCommandLine::GetPositionalArgument(size_t n) const {
    // n is tested against 1 before the subtraction, as 0 - 1 would wrap round to a huge index.
    return n >= 1 && n <= FPositional.size() ? FPositional[n - 1] : std::string();
}

std::string TCommandLine::JoinOptionArguments() const {
    std::string joined;
    // Takes each argument in its original spelling, so /export=x keeps its slash. The result
    // starts with a blank, or is empty without options.
    for (const TOption& option : FOptions)
        joined += " \"" + option.original + "\"";
    return joined;
}

std::vector<std::string> TCommandLine::OptionArguments() const {
    std::vector<std::string> options;
    for (const TOption& option : FOptions)
        options.push_back(option.original);
    return options;
}

std::string ConvertFilterQuotes(std::string_view text) {
    std::string out;
    // Reads left to right and takes pairs first: 'it''s' becomes "it's" in double quotes, and
    // three apostrophes in a row become an apostrophe and a double quote.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\'') {
            out.push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == '\'') {
            out.push_back('\'');
            // Skips the second apostrophe of the pair, which would otherwise become a double
            // quote.
            ++i;
        } else {
            out.push_back('"');
        }
    }
    return out;
}

std::string CompactFilterBars(std::string text) {
    // Each pass takes at most one blank from a side of a bar. "a | b |c| d" becomes "a|b|c|d", but
    // with three blanks on each side of a bar one is left on each.
    ReplaceAll(text, " | ", "|");
    ReplaceAll(text, " |", "|");
    ReplaceAll(text, "| ", "|");
    return text;
}

std::optional<int> ParseInteger(std::string_view text) {
    // std::from_chars takes a minus sign but no plus sign, so the plus is removed here; a lone "+"
    // is then empty and no number.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: 3000000000 does not fit an int and sets the error, while "12px"
    // parses as 12 without one and is refused because the end was not reached.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string UsageText() {
    std::string text =
        "usage: plenova [OPTION]... TARGET...\n"
        "\n"
        "Scans each TARGET -- a folder, a mount point, an NTFS block device or image\n"
        "(read through its master file table), an MFT dump (*.mft), a result file\n"
        "(*.csv, *.tsv) or a JSON export of ncdu or gdu (known by its content,\n"
        "gzip-compressed or not) -- and writes what the options ask for. Several\n"
        "targets are scanned together, one source each. Without a job the totals are\n"
        "printed.\n"
        "\n"
        "Jobs:\n"
        "  plenova /data --export=/tmp/data_%d.csv\n"
        "  plenova /dev/sdb1 --exportfiletypes=types.csv --treemapimagefile=map.png\n"
        "  plenova old.mft --export=x.tsv\n"
        "  plenova scan.csv --summary\n"
        "  plenova server-scan.json --export=again.json   (ncdu -o / gdu -o files)\n"
        "  plenova /dev/sdb1 --dumpmftfile=backup_%d_%t\n"
        "  plenova /srv --export=-.json | gzip > srv.json.gz\n"
        "\n"
        "Outputs: a file is replaced only once it is complete (a link is followed to\n"
        "its file, whose mode and owner stay). \"-\" is standard output, in CSV, or in\n"
        "the format of the extension after it (\"-.tsv\", \"-.json\"); /dev/stdout,\n"
        "pipes and devices are written where they are, several sources one after\n"
        "another. A file called \"-.csv\" is written as ./-.csv.\n"
        "\n"
        "Options are written --name=value or --name (the value is then 1); /name=value\n"
        "works too for the names below.\n";
    // Each group once, in the order the groups first appear in the table.
    std::vector<std::string_view> groups;
    // Groups are told apart by their exact text, so a table row with a differently spelled group
    // gets a heading of its own. "General" comes first because the table's first row belongs to
    // it.
    for (const TOptionDefinition& definition : OptionTable())
        if (std::find(groups.begin(), groups.end(), definition.group) == groups.end())
            groups.push_back(definition.group);
    for (std::string_view group : groups) {
        text += "\n" + std::string(group) + ":\n";
        for (const TOptionDefinition& definition : OptionTable()) {
            if (definition.group != group) continue;
            std::string line = "  --" + std::string(definition.name);
            // An Exact1 option is shown without a value, since its bare name already means 1.
            if (definition.kind != TOptionKind::Exact1) line += "=VALUE";
            // Pads with blanks so that the help starts in the same column: "  --filter=VALUE" has
            // 16 characters and grows to 34. A longer line still gets one blank before its help.
            line.resize(std::max<size_t>(line.size() + 1, 34), ' ');
            text += line + std::string(definition.help);
            if (!definition.defaultValue.empty())
                text += " (default " + std::string(definition.defaultValue) + ")";
            text += "\n";
        }
    }
    text +=
        "\nExit status: 0 when every output was written, 1 when a source or an output\n"
        "failed, 2 for a usage error.\n";
    return text;
}

}  // namespace plenova
