// The exchange with the Linux disk tools, against the real programs: ncdu's
// export read here with the totals of our own walk, our export read by ncdu
// (and written again with the same items) and by gdu, names keeping their
// bytes. The tree's unreadable folder needs an unprivileged run: as root the
// programs run as "nobody".
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "app/program_run.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RunPlenova;
using testing::RunProgram;
using testing::Summary;
using testing::TempFolder;
using testing::TRun;
using testing::TRunAs;
using testing::WriteBytes;

bool Installed(const std::string& program) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (::access((dir + program).c_str(), X_OK) == 0) return true;
    return false;
}

const std::string kOddBytes = "bad\xff\xfe name";
const std::string kQuoted = "q\"b\\c\nn";

// Hard links, a symbolic link, a FIFO, an empty folder, an
// unreadable one, names that are not UTF-8 or need escaping.
void MakeTree(const fs::path& root) {
    fs::create_directories(root / "sub/deeper");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "locked/inside");
    WriteBytes((root / "a.txt").string(), std::string(5000, 'a'));
    WriteBytes((root / "sub/deeper/big.bin").string(), std::string(100000, 'b'));
    WriteBytes((root / kOddBytes).string(), "x");
    WriteBytes((root / "sub" / kQuoted).string(), "yy");
    fs::create_hard_link(root / "a.txt", root / "a-link");
    fs::create_symlink("a.txt", root / "link");
    ::mkfifo((root / "fifo").c_str(), 0644);
    WriteBytes((root / "locked/inside/hidden.txt").string(), "secret");
    ::chmod((root / "locked").c_str(), 0);
}

// Items of an export, one per line as both writers put them, with what
// each tool records about the item itself; times, owners, modes and devices
// left out, the nesting kept as the leading bracket.
std::multiset<std::string> Items(const std::string& json) {
    static const std::regex field(
        "\"(name|asize|dsize|ino|hlnkc|nlink|read_error|notreg)\":"
        "(\"(?:[^\"\\\\]|\\\\.)*\"|[0-9a-z]+)");
    std::multiset<std::string> items;
    std::istringstream in(json);
    std::string line;
    std::getline(in, line);  // the header: program and time
    while (std::getline(in, line)) {
        std::string item = line.substr(0, line.find('{'));
        for (std::sregex_iterator it(line.begin(), line.end(), field), end; it != end; ++it)
            item += " " + (*it)[1].str() + "=" + (*it)[2].str();
        items.insert(item);
    }
    return items;
}

// The rows of our CSV export without the dates (ncdu keeps whole seconds).
std::vector<std::string> RowsWithoutDates(const std::string& csv) {
    std::vector<std::string> rows;
    static const std::regex date(",[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9:]{8},");
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);)
        rows.push_back(std::regex_replace(line, date, ",,"));
    return rows;
}

TEST(NcduInterchange, RoundTripsThroughNcduAndGdu) {
    if (!Installed("ncdu") || !Installed("gdu"))
        GTEST_SKIP() << "ncdu and gdu are installed by scripts/install-deps.sh";
    TempFolder dir;
    fs::permissions(dir.path, fs::perms::all);  // the unprivileged runs write here
    const fs::path tree = dir.path / "tree";
    MakeTree(tree);
    // Readable again at the end, whatever fails, so that the folder can go.
    struct TUnlock {
        fs::path folder;
        ~TUnlock() { ::chmod(folder.c_str(), 0755); }
    } unlockAtEnd{tree / "locked"};
    const TRunAs as{{"HOME=" + dir.path.string()}, true};
    if (::geteuid() == 0 && RunProgram("true", {}, dir, as).status != 0)
        GTEST_SKIP() << "cannot run as nobody: the unreadable folder would be read";

    // (a) ncdu's export read here: the same totals and per-item sizes as our
    // walk. Not compared: ncdu's sizes of folders themselves (4096 each),
    // which neither our walk nor our import counts, and the sub-second part
    // of the times. A further name of a file counts its size, not its blocks,
    // in both; the names of the linked file share a folder, so that both
    // tools meet them in the same (listing) order and count the same one.
    const TRun ncdu = RunProgram("ncdu", {"-e", "-o", dir.File("A.json"), tree.string()}, dir, as);
    ASSERT_EQ(ncdu.status, 0) << ncdu.err;
    const TRun walk = RunPlenova({tree.string(), "--summary=bytes", "--exportdrivecapacity=0",
                                  "--export=" + dir.File("walk.csv")},
                                 dir, as);
    ASSERT_EQ(walk.status, 0) << walk.err;  // the unreadable folder is only reported
    EXPECT_NE(walk.err.find("1 folders of"), std::string::npos) << walk.err;
    const TRun fromNcdu = RunPlenova({dir.File("A.json"), "--summary=bytes",
                                      "--exportdrivecapacity=0", "--export=" + dir.File("a.csv")},
                                     dir);
    ASSERT_EQ(fromNcdu.status, 0) << fromNcdu.err;
    EXPECT_NE(fromNcdu.err.find("1 folders of"), std::string::npos) << fromNcdu.err;
    const auto walkTotals = Summary(walk.out).at(tree.string());
    const auto ncduTotals = Summary(fromNcdu.out).at(dir.File("A.json"));
    EXPECT_EQ(ncduTotals.size, walkTotals.size);
    EXPECT_EQ(ncduTotals.allocated, walkTotals.allocated);
    EXPECT_EQ(ncduTotals.files, walkTotals.files);
    EXPECT_EQ(ncduTotals.folders, walkTotals.folders);
    EXPECT_EQ(walkTotals.files, 7);  // a.txt, a-link, big.bin, the odd names, link, fifo
    EXPECT_EQ(RowsWithoutDates(ReadBytes(dir.File("a.csv"))),
              RowsWithoutDates(ReadBytes(dir.File("walk.csv"))));
    // The same export compressed on its way, as "ncdu -o- | gzip" makes it.
    ASSERT_EQ(
        RunProgram("sh",
                   {"-c", "ncdu -e -o- \"$0\" | gzip > \"$1\"", tree.string(), dir.File("A.gz")},
                   dir, as)
            .status,
        0);
    const auto gzipped = Summary(RunPlenova({dir.File("A.gz"), "--summary=bytes"}, dir).out);
    EXPECT_EQ(gzipped.at(dir.File("A.gz")).allocated, walkTotals.allocated);
    EXPECT_EQ(gzipped.at(dir.File("A.gz")).files, walkTotals.files);

    // (b) our export read by ncdu without complaint; its export of it holds
    // the same items with the same sizes, names with the same bytes.
    ASSERT_EQ(RunPlenova({tree.string(), "--export=" + dir.File("B.json")}, dir, as).status, 0);
    const std::string ours = ReadBytes(dir.File("B.json"));
    EXPECT_NE(ours.find("\"name\":\"" + kOddBytes + "\""), std::string::npos);
    EXPECT_NE(ours.find("\"name\":\"q\\\"b\\\\c\\nn\""), std::string::npos);
    // What the walk marks: the unreadable folder, the FIFO, both names of the file.
    EXPECT_TRUE(std::regex_search(
        ours, std::regex("\\[\\{\"name\":\"locked\"[^}]*\"read_error\":true[^}]*\\}\\]")))
        << ours;
    EXPECT_TRUE(std::regex_search(ours, std::regex("\"name\":\"fifo\"[^}]*\"notreg\":true")));
    for (const char* name : {"a.txt", "a-link"})
        EXPECT_TRUE(std::regex_search(ours, std::regex(std::string("\"name\":\"") + name +
                                                       "\"[^}]*\"hlnkc\":true,\"nlink\":2")))
            << name;
    const TRun again =
        RunProgram("ncdu", {"-e", "-f", dir.File("B.json"), "-o", dir.File("C.json")}, dir, as);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find_first_not_of(" \r\n"), std::string::npos) << again.err;
    EXPECT_EQ(Items(ReadBytes(dir.File("C.json"))), Items(ours));
    const auto fromOurs = Summary(RunPlenova({dir.File("B.json"), "--summary=bytes"}, dir).out);
    EXPECT_EQ(fromOurs.at(dir.File("B.json")).allocated, walkTotals.allocated);

    // (c) gdu reads both (and lists the top level, links marked "H").
    for (const char* file : {"A.json", "B.json"}) {
        const TRun gdu = RunProgram("gdu", {"-n", "-p", "--no-prefix", "-f", dir.File(file)}, dir);
        EXPECT_EQ(gdu.status, 0) << file << ": " << gdu.err;
        EXPECT_TRUE(std::regex_search(gdu.out, std::regex(" [0-9]+ /sub\n")))
            << file << ": " << gdu.out;
        EXPECT_TRUE(std::regex_search(gdu.out, std::regex("H +[0-9]+ a-link\n")))
            << file << ": " << gdu.out;
    }
}

TEST(NcduInterchange, ABadExportFailsTheJob) {
    TempFolder dir;
    const std::string cut = "[1,2,{},\n[{\"name\":\"/r\"},[{\"name\":\"d\"}";
    WriteBytes(dir.File("cut.json"), cut);
    const TRun run = RunPlenova({dir.File("cut.json"), "--summary"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("the file ends inside 2 open folders at byte " + std::to_string(cut.size())),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace plenova
