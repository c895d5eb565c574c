// The built program run as a user runs it: jobs on generated trees, result
// files, NTFS images and dumps, with their outputs and exit statuses.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "app/in_child.h"
#include "app/program_run.h"
#include "ntfs/fixture.h"
#include "resultfile/result_fixture.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::RunPlenova;
using testing::Summary;
using testing::TempFolder;
using testing::TRun;
using testing::TRunAs;
using testing::TTotals;
using testing::WriteBytes;

// What a walk must find, counted here independently: every entry but the
// root; a further name of a counted inode adds its size, never its blocks;
// symbolic links are files of their own size.
TTotals Independent(const fs::path& root) {
    TTotals t;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        if (S_ISDIR(st.st_mode)) {
            ++t.folders;
            continue;
        }
        ++t.files;
        t.size += static_cast<uint64_t>(st.st_size);
        if (st.st_nlink <= 1 || seen.insert({st.st_dev, st.st_ino}).second)
            t.allocated += static_cast<uint64_t>(st.st_blocks) * 512;
    }
    return t;
}

void MakeTree(const fs::path& root) {
    fs::create_directories(root / "docs/deep/deeper");
    fs::create_directories(root / "empty");
    WriteBytes((root / "a b.txt").string(), std::string(1000, 'a'));
    WriteBytes((root / "c.dat").string(), std::string(70000, 'c'));
    WriteBytes((root / "docs/report.doc").string(), std::string(5000, 'r'));
    WriteBytes((root / "docs/deep/deeper/x.bin").string(), std::string(123, 'x'));
    WriteBytes((root / "docs/README").string(), "read me");
    fs::create_hard_link(root / "c.dat", root / "docs/c-link.dat");
    fs::create_symlink("a b.txt", root / "link-to-a");
}

TEST(CommandLineJob, SummaryMatchesAnIndependentCount) {
    TempFolder dir;
    MakeTree(dir.path / "tree");
    MakeTree(dir.path / "other");
    const TRun run = RunPlenova({dir.File("tree"), dir.File("other"), "--summary=bytes"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = Summary(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    const TTotals expected = Independent(dir.path / "tree");
    const TTotals& got = lines.at(dir.File("tree"));
    EXPECT_EQ(got.size, expected.size);
    EXPECT_EQ(got.allocated, expected.allocated);
    EXPECT_EQ(got.files, expected.files);
    EXPECT_EQ(got.folders, expected.folders);
    EXPECT_EQ(lines.at("total").size, 2 * expected.size);
    EXPECT_EQ(lines.at("total").files, 2 * expected.files);
    // Human units by default; nothing else on stdout.
    const TRun human = RunPlenova({dir.File("tree")}, dir);
    EXPECT_EQ(human.status, 0);
    EXPECT_NE(human.out.find(" KB\t"), std::string::npos);
}

TEST(CommandLineJob, ExportsReadBackAndOptions) {
    TempFolder dir;
    MakeTree(dir.path / "tree");
    const TRun first =
        RunPlenova({dir.File("tree"), "--summary=bytes", "--export=" + dir.File("out/scan_%d.csv"),
                    "--exportfiletypes=" + dir.File("types.csv"), "--exportpercentofparent=yes",
                    "--exportmftrecno=yes"},
                   dir);
    ASSERT_EQ(first.status, 0) << first.err;
    std::vector<fs::path> exports;
    for (const auto& e : fs::directory_iterator(dir.path / "out"))
        exports.push_back(e.path());
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].filename().string().size(), std::string("scan_20240101.csv").size());
    const std::string csv = ReadBytes(exports[0].string());
    EXPECT_NE(csv.find(",PERCENTOFPARENT"), std::string::npos);  // any text but "0" turns it on
    EXPECT_EQ(csv.find("MFTRECNO"), std::string::npos);          // "yes" is no number
    EXPECT_NE(ReadBytes(dir.File("types.csv")).find("\".dat\""), std::string::npos);

    // The result file scanned again gives the same totals.
    const TRun again = RunPlenova({exports[0].string(), "--summary=bytes"}, dir);
    ASSERT_EQ(again.status, 0) << again.err;
    const TTotals a = Summary(first.out).begin()->second, b = Summary(again.out).begin()->second;
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.allocated, b.allocated);
    EXPECT_EQ(a.files, b.files);
    EXPECT_EQ(a.folders, b.folders);

    // Filters with apostrophes and spaced bars; an empty export is no job.
    const TRun filtered =
        RunPlenova({dir.File("tree"), "--filter='a b.txt' | c.dat", "--exportfolders=0",
                    "--export=" + dir.File("f.tsv"), "--export=" + dir.File("ignored.csv")},
                   dir);
    ASSERT_EQ(filtered.status, 0) << filtered.err;
    EXPECT_TRUE(filtered.out.empty());
    const std::string rows = ReadBytes(dir.File("f.tsv"));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3) << rows;  // titles, a b.txt, c.dat
    EXPECT_FALSE(fs::exists(dir.File("ignored.csv")));
    const TRun none = RunPlenova({dir.File("tree"), "--export="}, dir);
    EXPECT_EQ(none.status, 0);
    EXPECT_FALSE(none.out.empty());  // the totals, as without a job
}

// An export's titles speak the stored language, else the environment's;
// the result file reads back the same whatever its titles say.
TEST(CommandLineJob, TitlesInTheInterfacesLanguage) {
    TempFolder dir;
    MakeTree(dir.path / "tree");
    struct Case {
        const char* stored;  // the Language key, nullptr: none
        const char* environment;
        const char* titles;
    };
    const Case cases[] = {
        {"de", "LANGUAGE=",
         "\xEF\xBB\xBF"
         "Dateiname,Größe,Belegt,Geändert,Attribute,Dateien,Ordner"},
        {nullptr, "LANGUAGE=de_AT:de",
         "\xEF\xBB\xBF"
         "Dateiname,Größe,Belegt"},
        {"en", "LANGUAGE=de",
         "\xEF\xBB\xBF"
         "File Name,Size,Allocated,Modified,Attributes"},
        {"xx", "LANGUAGE=",
         "\xEF\xBB\xBF"
         "File Name,Size,Allocated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        fs::create_directories(dir.path / ".config");
        WriteBytes(dir.File(".config/Plenova3.ini"),
                   c.stored ? std::string("[frmPlenovaMain]\nLanguage=") + c.stored + "\n" : "");
        const TRun run =
            RunPlenova({dir.File("tree"), "--summary=bytes", "--export=" + dir.File("t.csv"),
                        "--exportfiletypes=" + dir.File("types.csv")},
                       dir, {{c.environment}});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string csv = ReadBytes(dir.File("t.csv"));
        EXPECT_EQ(csv.rfind(c.titles, 0), 0u) << csv.substr(0, csv.find('\n'));
        const TRun again = RunPlenova({dir.File("t.csv"), "--summary=bytes"}, dir);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(Summary(again.out).begin()->second.size, Summary(run.out).begin()->second.size);
    }
    EXPECT_EQ(ReadBytes(dir.File("types.csv"))
                  .rfind("\xEF\xBB\xBF"
                         "Extension,File Type",
                         0),
              0u);
}

// The folders' sizes as lstat counts them: every regular file's size in
// each folder and all above it, by path.
std::map<std::string, uint64_t> FolderSizes(const fs::path& root) {
    std::map<std::string, uint64_t> sizes{{root.string(), 0}};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) sizes.emplace(entry.path().string(), 0);
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        for (fs::path up = entry.path().parent_path();; up = up.parent_path()) {
            sizes[up.string()] += entry.file_size();
            if (up == root) break;
        }
    }
    return sizes;
}

// A tree scanned into a result file, changed (grown, shrunk, created,
// deleted, renamed, a folder moved, a name that is no UTF-8 kept), scanned
// again with the result file as its baseline: the change, the new and the
// removed files and every folder named are what lstat counts say.
TEST(CommandLineJob, CompareSaysWhatChanged) {
    TempFolder dir;
    const fs::path root = dir.path / "tree";
    const std::vector<std::pair<std::string, size_t>> files = {
        {"a/big.bin", 1000}, {"a/small.txt", 10}, {"a/\xff\xfe.bin", 20}, {"b/keep", 5},
        {"b/shrink", 400},   {"gone/g", 300},     {"moved/m", 50}};
    for (const auto& [name, size] : files) {
        fs::create_directories((root / name).parent_path());
        WriteBytes((root / name).string(), std::string(size, 'x'));
    }
    const std::map<std::string, uint64_t> before = FolderSizes(root);
    for (const char* old : {"old.csv", "old.json"}) {
        const TRun run = RunPlenova({root.string(), "--export=" + dir.File(old)}, dir);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    WriteBytes((root / "a/big.bin").string(), std::string(5000, 'x'));
    WriteBytes((root / "b/shrink").string(), std::string(100, 'x'));
    WriteBytes((root / "b/new1").string(), std::string(7, 'x'));
    fs::create_directories(root / "c");
    WriteBytes((root / "c/new2").string(), std::string(9, 'x'));
    fs::remove_all(root / "gone");
    fs::rename(root / "a/small.txt", root / "a/renamed.txt");
    fs::rename(root / "moved", root / "a/moved");
    const std::map<std::string, uint64_t> after = FolderSizes(root);

    auto sizeIn = [](const std::map<std::string, uint64_t>& sizes, const std::string& path) {
        const auto found = sizes.find(path);
        return found == sizes.end() ? int64_t(0) : int64_t(found->second);
    };
    for (const char* old : {"old.csv", "old.json"}) {
        SCOPED_TRACE(old);
        const std::string exported = dir.File(std::string("new-") + old + ".csv");
        const TRun run = RunPlenova({root.string(), "--compare=" + dir.File(old), "--summary=bytes",
                                     "--export=" + exported},
                                    dir);
        ASSERT_EQ(run.status, 0) << run.err;
        std::map<std::string, std::string> said;
        std::set<std::string> named;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string what, value, rest;
            std::getline(fields, what, '\t');
            std::getline(fields, value, '\t');
            std::getline(fields, rest);
            if (what == "grown" || what == "shrunk") {
                named.insert(rest);
                EXPECT_EQ(std::stoll(value), sizeIn(after, rest) - sizeIn(before, rest)) << line;
                EXPECT_EQ(value[0] == '+', what == "grown") << line;
            } else {
                said[what] = value;
            }
        }
        EXPECT_EQ(std::stoll(said["change"]),
                  sizeIn(after, root.string()) - sizeIn(before, root.string()));
        EXPECT_EQ(said["new files"], "4");      // b/new1, c/new2, a/renamed.txt, a/moved/m
        EXPECT_EQ(said["removed files"], "3");  // gone/g, a/small.txt, moved/m
        for (const char* folder : {"a", "b", "c", "gone", "moved", "a/moved"})
            EXPECT_TRUE(named.count((root / folder).string())) << folder << "\n" << run.out;
        EXPECT_FALSE(named.count((root / "few").string()));
        // The export carries each row's size then, its change and its state,
        // and reads back as any result file.
        const std::string csv = ReadBytes(exported);
        EXPECT_NE(csv.find(",Before Size,Change,Change %,State\r\n"), std::string::npos)
            << csv.substr(0, 200);
        for (const std::string& row : {"\"" + (root / "a/big.bin").string() + "\",5000,",
                                       "\"" + (root / "b/new1").string() + ".\",7,",
                                       "\"" + (root / "a/\xff\xfe.bin").string() + "\",20,"}) {
            const size_t at = csv.find(row);
            ASSERT_NE(at, std::string::npos) << row;
            const std::string line = csv.substr(at, csv.find('\n', at) - at);
            const char* state = row.find("big") != std::string::npos    ? ",1000,4000,400.0,grown"
                                : row.find("new1") != std::string::npos ? ",,7,,new"
                                                                        : ",20,0,0.0,unchanged";
            EXPECT_NE(line.find(state), std::string::npos) << line;
        }
        const TRun again = RunPlenova({exported, "--summary=bytes"}, dir);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(Summary(again.out).begin()->second.size, uint64_t(sizeIn(after, root.string())));
    }
    // The same in ncdu's format: keys of ours beside its own, read back.
    const TRun json = RunPlenova(
        {root.string(), "--compare=" + dir.File("old.csv"), "--export=" + dir.File("new.json")},
        dir);
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string entries = ReadBytes(dir.File("new.json"));
    for (const char* entry :
         {"{\"name\":\"big.bin\",\"asize\":5000,", "{\"name\":\"new1\",\"asize\":7,"}) {
        const size_t at = entries.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        const std::string rest = entries.substr(at, entries.find('}', at) - at);
        EXPECT_NE(rest.find(std::string(entry).find("big") != std::string::npos
                                ? "\"plenova_before_size\":1000,\"plenova_state\":\"grown\""
                                : "\"plenova_state\":\"new\""),
                  std::string::npos)
            << rest;
    }
    const TRun back = RunPlenova({dir.File("new.json"), "--summary=bytes"}, dir);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(Summary(back.out).begin()->second.size, uint64_t(sizeIn(after, root.string())));

    // With a filter, both scans keep what it keeps (a result file's folders
    // are totalled from the files the filter keeps): the .bin files only,
    // a/big.bin grown by 4,000.
    for (const char* old : {"old.csv", "old.json"}) {
        const TRun filtered = RunPlenova(
            {root.string(), "--compare=" + dir.File(old), "--summary=bytes", "--filter=*.bin"},
            dir);
        ASSERT_EQ(filtered.status, 0) << filtered.err;
        EXPECT_NE(filtered.out.find("change\t+4000\t"), std::string::npos) << old << filtered.out;
    }

    // A baseline that is missing, of another target, or that lists a path
    // twice (its totals then hold both), is said and fails.
    const std::string csv = ReadBytes(dir.File("old.csv"));
    const size_t last = csv.rfind('\n', csv.size() - 2) + 1;
    WriteBytes(dir.File("twice.csv"), csv + csv.substr(last));
    const TRun twice = RunPlenova({root.string(), "--compare=" + dir.File("twice.csv")}, dir);
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("more than once"), std::string::npos) << twice.err;
    const TRun missing = RunPlenova({root.string(), "--compare=" + dir.File("no.csv")}, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read the baseline"), std::string::npos) << missing.err;
    const TRun other = RunPlenova({(root / "a").string(), "--compare=" + dir.File("old.csv")}, dir);
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find("the baseline is of another target"), std::string::npos) << other.err;
}

TEST(CommandLineJob, TreemapImageGrayOnlyForOne) {
    TempFolder dir;
    MakeTree(dir.path / "tree");
    auto isGray = [](const QImage& image) {
        for (int y = 0; y < image.height(); y += 5)
            for (int x = 0; x < image.width(); x += 5) {
                const QRgb c = image.pixel(x, y);
                if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)) return false;
            }
        return true;
    };
    const std::vector<std::string> common = {dir.File("tree"), "--treemapimagewidth=200",
                                             "--treemapimageheight=100"};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.begin(), common.begin(), common.end());
        return extra;
    };
    ASSERT_EQ(
        RunPlenova(with({"--treemapimagefile=" + dir.File("gray"), "--treemapimagegray"}), dir)
            .status,
        0);
    ASSERT_EQ(
        RunPlenova(with({"--treemapimagefile=" + dir.File("color.PNG"), "--treemapimagegray=yes"}),
                   dir)
            .status,
        0);
    const QImage gray(QString::fromStdString(dir.File("gray.png")));
    const QImage colour(QString::fromStdString(dir.File("color.PNG")));
    ASSERT_EQ(gray.size(), QSize(200, 100));
    EXPECT_TRUE(isGray(gray));
    EXPECT_FALSE(isGray(colour));
}

// Jobs that draw nothing load no drawing library; the treemap image and
// the window load the window library, and a program without it says so
// (its other jobs still run).
TEST(CommandLineJob, OnlyDrawingRunsLoadTheWindowLibrary) {
    TempFolder dir;
    MakeTree(dir.path / "tree");
    const TRunAs traced{{"LD_DEBUG=libs"}};
    auto loaded = [](const TRun& run, const std::string& library) {
        return run.err.find("calling init: ") != std::string::npos &&
               run.err.find(library) != std::string::npos;
    };
    const TRun summary = RunPlenova({dir.File("tree"), "--summary=bytes"}, dir, traced);
    ASSERT_EQ(summary.status, 0) << summary.err;
    for (const char* library : {"plenova-ui.so", "libQt6Gui", "libQt6Widgets", "libQt6DBus"})
        EXPECT_FALSE(loaded(summary, library)) << library;
    const TRun image = RunPlenova({dir.File("tree"), "--treemapimagefile=" + dir.File("map.png"),
                                   "--treemapimagewidth=40", "--treemapimageheight=30"},
                                  dir, traced);
    ASSERT_EQ(image.status, 0) << image.err;
    EXPECT_TRUE(loaded(image, "plenova-ui.so"));

    // The program alone in a folder of its own, the library nowhere near.
    fs::create_directories(dir.path / "alone");
    const fs::path alone = dir.path / "alone" / "plenova";
    fs::copy_file(PLENOVA_BINARY, alone);
    auto runAlone = [&](std::vector<std::string> args) {
        args.push_back("--configfolder=" + dir.File(".config"));
        return testing::RunProgram(alone.string(), args, dir);
    };
    EXPECT_EQ(runAlone({dir.File("tree"), "--summary=bytes"}).status, 0);
    const TRun noImage = runAlone({dir.File("tree"), "--treemapimagefile=" + dir.File("no.png")});
    EXPECT_EQ(noImage.status, 1);
    EXPECT_NE(noImage.err.find("cannot write the treemap image: cannot load the window library"),
              std::string::npos)
        << noImage.err;
    EXPECT_FALSE(fs::exists(dir.path / "no.png"));
    const TRun noWindow = runAlone({dir.File("tree"), "--screenshot=" + dir.File("w.png")});
    EXPECT_EQ(noWindow.status, 1);
    EXPECT_NE(noWindow.err.find("plenova: cannot load the window library: no plenova-ui.so"),
              std::string::npos)
        << noWindow.err;
}

TEST(CommandLineJob, UsageAndFailures) {
    TempFolder dir;
    MakeTree(dir.path / "tree");
    WriteBytes(dir.File("corrupt.mft"), std::string(5000, '\x5a'));
    // A dump whose trailer gives an impossible record size is refused when it
    // is opened.
    std::string trailer(5000, '\0');
    trailer += "VOLDATA2" + std::string(96, '\0') + "F";
    WriteBytes(dir.File("refused.mft"), trailer);
    WriteBytes(dir.File("plain"), "x");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{dir.File("missing")}, 2, "no such file or folder"},
        // Relative and absent: asks for portable devices first (none here).
        {{"no-such-phone/DCIM", "--summary"}, 2, "no such file or folder"},
        {{}, 2, "no target given"},
        {{dir.File("tree"), "--unknownthing=1"}, 2, "unknown option --unknownthing"},
        {{dir.File("tree"), "--export=" + dir.File("plain/x.csv")}, 1, "cannot write the export"},
        {{dir.File("corrupt.mft"), "--summary"}, 1, "corrupt.mft"},
        {{dir.File("refused.mft"), "--summary"}, 1, "Invalid volume data"},
        {{"-uninstall", dir.File("tree"), "--summary"}, 0, ""},
        {{dir.File("tree"), "-uninstall"}, 2, "-uninstall"},
    };
    for (const auto& c : cases) {
        const TRun run = RunPlenova(c.args, dir);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(RunPlenova({"--version"}, dir).out.substr(0, 8), "Plenova ");
    EXPECT_NE(RunPlenova({"--help"}, dir).out.find("--exportmaxdepth=VALUE"), std::string::npos);
}

// A device the user cannot read: with "admin" (and always for a dump) the
// job relaunches through pkexec with its own arguments as a vector plus the
// relaunch marker; without pkexec, or once relaunched, it says how to get access.
TEST(CommandLineJob, ElevationRelaunchesThroughPkexec) {
    TempFolder dir;
    fs::permissions(dir.path, fs::perms::all);  // the unprivileged run writes here
    const std::string device = dir.File("volume.img"), recorded = dir.File("pkexec-args");
    WriteBytes(device, std::string(4096, '\0'));
    fs::permissions(device, fs::perms::none);
    fs::create_directories(dir.path / "bin");
    fs::create_directories(dir.path / "nothing");
    WriteBytes(dir.File("bin/pkexec"), "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + recorded + "\n");
    fs::permissions(dir.File("bin/pkexec"), fs::perms::all);
    const std::string withPkexec = "PATH=" + dir.File("bin") + ":/usr/bin:/bin";
    const std::string exported = "--export=" + dir.File("out file.csv");
    const std::string config = "--configfolder=" + dir.File(".config");
    const std::string self = fs::canonical(PLENOVA_BINARY).string();
    struct Case {
        std::vector<std::string> args;
        std::string path;
        int status;
        std::vector<std::string> relaunch;  // empty: no relaunch, access explained
    };
    const Case cases[] = {
        {{device, "--admin=1", exported},
         withPkexec,
         0,
         {self, device, "--admin=1", exported, config, "--runningas"}},
        {{"--dumpmftfile=" + dir.File("backup"), device},
         withPkexec,
         0,
         {self, "--dumpmftfile=" + dir.File("backup"), device, config, "--runningas"}},
        // A display is set, so only a job option keeps these runs from the window.
        {{device, "--admin=1", "--runningas", "--summary"}, withPkexec, 1, {}},
        {{device, "--admin=1", "--summary"}, "PATH=" + dir.File("nothing"), 1, {}},
    };
    for (const Case& c : cases) {
        fs::remove(recorded);
        const TRun run = RunPlenova(c.args, dir, {{c.path, "DISPLAY=:99"}, true});
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.relaunch.empty()) {
            EXPECT_FALSE(fs::exists(recorded));
            EXPECT_NE(run.err.find("cannot read " + device), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("disk group"), std::string::npos) << run.err;
            continue;
        }
        std::vector<std::string> lines;
        std::istringstream in(ReadBytes(recorded));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.relaunch);
    }
    // Without "admin" an unreadable target is a failure, not a relaunch.
    const TRun plain = RunPlenova({device, "--summary"}, dir, {{withPkexec}, true});
    EXPECT_EQ(plain.status, 1) << plain.err;
    EXPECT_FALSE(fs::exists(recorded));
}

TEST(CommandLineJob, NtfsImageDumpAndDumpJob) {
    const auto fixture = testing::BuildFixture("mixed");
    if (fixture.folder.empty()) GTEST_SKIP() << fixture.why;
    TempFolder dir;
    const std::string image = fixture.folder + "/image.img";
    const TRun fromImage = RunPlenova({image, "--summary=bytes"}, dir);
    ASSERT_EQ(fromImage.status, 0) << fromImage.err;
    const TRun fromDump =
        RunPlenova({fixture.folder + "/dump-voldata2.mft", "--summary=bytes"}, dir);
    ASSERT_EQ(fromDump.status, 0) << fromDump.err;
    const TTotals a = Summary(fromImage.out).begin()->second,
                  b = Summary(fromDump.out).begin()->second;
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.files, b.files);
    EXPECT_GT(a.files, 10);

    // A dump job writes the dump and nothing else.
    const TRun dump = RunPlenova(
        {image, "--dumpmftfile=" + dir.File("backup"), "--export=" + dir.File("no.csv")}, dir);
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(fs::exists(dir.File("backup.mft")));
    EXPECT_FALSE(fs::exists(dir.File("no.csv")));
    const TRun reread = RunPlenova({dir.File("backup.mft"), "--summary=bytes"}, dir);
    EXPECT_EQ(Summary(reread.out).begin()->second.files, a.files);
}

TEST(CommandLineJob, FolderOfAMountedNtfsVolumeReadWholeThroughItsMft) {
    const auto fixture = testing::BuildFixture("mixed");
    if (fixture.folder.empty()) GTEST_SKIP() << fixture.why;
    TempFolder dir;
    const std::string mountPoint = dir.File("mnt");
    fs::create_directory(mountPoint);
    // A copy of its own: the shared image, mounted, would be a mounted
    // volume to the tests that read it meanwhile.
    const std::string image = dir.File("image.img");
    ASSERT_EQ(
        std::system(
            ("cp --sparse=always '" + fixture.folder + "/image.img' '" + image + "'").c_str()),
        0);
    const std::string mount = "ntfs-3g -o ro '" + image + "' '" + mountPoint + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "ntfs-3g cannot mount here";
    const std::string folder = mountPoint + "/docs";
    const TRun walked = RunPlenova({folder, "--summary=bytes"}, dir);
    // The configured full-volume read keeps the folder's subtree.
    WriteBytes(dir.File(".config/Plenova3.ini"), "[frmPlenovaMain]\nFullScanNTFSIfPossible=1\n");
    const TRun whole =
        RunPlenova({folder, "--summary=bytes", "--export=" + dir.File("docs.csv")}, dir);
    const TRun volume = RunPlenova({mountPoint, "--summary=bytes"}, dir);
    std::system(("umount '" + mountPoint + "' 2>/dev/null").c_str());
    ASSERT_EQ(walked.status, 0) << walked.err;
    ASSERT_EQ(whole.status, 0) << whole.err;
    const TTotals w = Summary(walked.out).begin()->second, m = Summary(whole.out).begin()->second;
    EXPECT_EQ(m.files, w.files);
    EXPECT_EQ(m.folders, w.folders);
    EXPECT_EQ(m.size, w.size);
    EXPECT_LT(m.files,
              Summary(volume.out).begin()->second.files);  // only the folder, not the volume
    EXPECT_NE(ReadBytes(dir.File("docs.csv")).find("\"" + folder + "/"), std::string::npos);
}

// A settings file the program cannot read (here a folder under its name)
// leaves jobs on the defaults; the one command that writes it refuses.
TEST(CommandLineJob, UnreadableSettingsLeaveJobsRunning) {
    TempFolder dir;
    MakeTree(dir.path / "tree");
    fs::create_directories(dir.File(".config/Plenova3.ini"));
    const TRun summary = RunPlenova({dir.File("tree"), "--summary"}, dir);
    EXPECT_EQ(summary.status, 0) << summary.err;
    EXPECT_EQ(Summary(RunPlenova({dir.File("tree"), "--summary=bytes"}, dir).out).size(), 1u);
    const TRun language = RunPlenova({"-setlanguage", "de"}, dir);
    EXPECT_EQ(language.status, 1);
    EXPECT_NE(language.err.find("could not be read (Is a directory)"), std::string::npos)
        << language.err;
    EXPECT_TRUE(fs::is_directory(dir.File(".config/Plenova3.ini")));
}

// The capacity of a scanned file system as df counts it, on an ext4 image
// with half its blocks reserved: used = blocks - free blocks, free = blocks
// available to users, reserved = the difference; the export's capacity
// columns carry these figures.
TEST(CommandLineJob, CapacityAsDfCountsIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounts an image";
    TempFolder dir;
    const std::string image = dir.File("reserved.img"), mnt = dir.File("mnt");
    fs::create_directories(mnt);
    if (std::system(
            ("truncate -s 64M '" + image + "' && mkfs.ext4 -q -F -m 50 '" + image + "' 2>/dev/null")
                .c_str()) != 0)
        GTEST_SKIP() << "no mkfs.ext4";
    const std::string report = testing::InChild(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            std::system(("mount -o loop '" + image + "' '" + mnt + "' 2>/dev/null").c_str()) != 0)
            return "no loop mount";
        WriteBytes(mnt + "/file", std::string(100000, 'x'));
        struct statvfs fs {};
        ::statvfs(mnt.c_str(), &fs);
        const uint64_t unit = fs.f_frsize;
        const std::string expected = std::to_string(fs.f_blocks * unit) + "," +
                                     std::to_string(fs.f_bavail * unit) + "," +
                                     std::to_string((fs.f_blocks - fs.f_bfree) * unit) + "," +
                                     std::to_string((fs.f_bfree - fs.f_bavail) * unit);
        const TRun run = RunPlenova({mnt, "--export=-"}, dir);
        // The root row ends with the four capacity columns.
        std::istringstream rows(run.out);
        std::string titles, root;
        std::getline(rows, titles);
        std::getline(rows, root);
        if (!root.empty() && root.back() == '\r') root.pop_back();
        const bool ends =
            root.size() >= expected.size() &&
            root.compare(root.size() - expected.size(), expected.size(), expected) == 0;
        return ends ? "as df" : "root row " + root + ", expected capacity " + expected;
    });
    if (report == "no loop mount") GTEST_SKIP() << report;
    EXPECT_EQ(report, "as df");
}

// Result files made to break the totals: sizes that would wrap past 2^64
// stop at the largest value in every total; rows without a place are
// skipped and said.
TEST(CommandLineJob, HostileResultFiles) {
    TempFolder dir;
    const std::string huge = "9223372036854775808";  // 2^63: two of them wrap to 0
    WriteBytes(dir.File("huge.json"),
               "[1,2,{},[{\"name\":\"/r\"},{\"name\":\"a.bin\",\"asize\":" + huge + ",\"dsize\":" +
                   huge + "},{\"name\":\"b.bin\",\"asize\":" + huge + ",\"dsize\":" + huge + "}]]");
    WriteBytes(dir.File("huge.csv"),
               "File Name,Size,Allocated,Modified,Attributes,Files,Folders\n"
               "\"/r/\",0,0,2024/01/01 00:00:00,16,2,0\n"
               "\"/r/a.bin\"," +
                   huge + "," + huge +
                   ",2024/01/01 00:00:00,0\n"
                   "\"/r/b.bin\"," +
                   huge + "," + huge +
                   ",2024/01/01 00:00:00,0\n"
                   "\"\",5,0,2024/01/01 00:00:00,0\n\"c.bin\",5,0,2024/01/01 00:00:00,0\n");
    const std::string largest = "18446744073709551615";
    for (const char* file : {"huge.json", "huge.csv"}) {
        SCOPED_TRACE(file);
        const TRun totals = RunPlenova({dir.File(file), "--summary=bytes"}, dir);
        ASSERT_EQ(totals.status, 0) << totals.err;
        const TTotals t = Summary(totals.out).begin()->second;
        EXPECT_EQ(t.size, UINT64_MAX);
        EXPECT_EQ(t.allocated, UINT64_MAX);
        EXPECT_EQ(t.files, 2);
        const TRun types = RunPlenova({dir.File(file), "--exportfiletypes=-"}, dir);
        EXPECT_NE(types.out.find("\".bin\",\""), std::string::npos) << types.out;
        EXPECT_NE(types.out.find("," + largest + "," + largest + ",2\r\n"), std::string::npos)
            << types.out;
        EXPECT_EQ(totals.err.find("rows without a path skipped") != std::string::npos,
                  std::string(file) == "huge.csv")
            << totals.err;
    }
}

// Running out of memory while reading is said in words, with the memory in
// use, and fails the job.
TEST(CommandLineJob, OutOfMemoryIsSaidInWords) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit on the address space leaves the sanitizer no room";
#endif
    TempFolder dir;
    std::string items = "[1,2,{},[{\"name\":\"/r\"}";
    for (int i = 0; i < 300000; ++i)
        items += ",{\"name\":\"f" + std::to_string(i) + "\",\"asize\":100,\"dsize\":4096}";
    WriteBytes(dir.File("many.json"), items + "]]");
    const TRun starved =
        testing::RunProgram("prlimit",
                            {"--as=100000000", PLENOVA_BINARY, dir.File("many.json"), "--summary",
                             "--configfolder=" + dir.File(".config")},
                            dir);
    EXPECT_EQ(starved.status, 1);
    EXPECT_NE(starved.err.find("not enough memory to read " + dir.File("many.json") + " ("),
              std::string::npos)
        << starved.err;
    EXPECT_EQ(starved.err.find("bad_alloc"), std::string::npos) << starved.err;
}

}  // namespace
}  // namespace plenova

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // decodes the PNG files
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
