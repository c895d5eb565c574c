// Permanent deletion on real folders: links are removed, never followed; a
// file system mounted inside is left with the folders above it; what could
// not be deleted is reported with its reason (the folders above it, left
// because it stays, are not listed again).
#include "shell/permanent_delete.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/in_child.h"
#include "shell/shell_fixture.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;

using TempFolder = testing::ShellFolder;

void Write(const std::string& path) {
    testing::WriteText(path);
}

TEST(PermanentDelete, TreesGoLinksAreNotFollowed) {
    TempFolder tmp;
    fs::create_directories(tmp / "victim/a/b");
    fs::create_directories(tmp / "outside");
    Write(tmp / "outside/keep");
    for (int i = 0; i < 3000; ++i)
        Write(tmp / ("victim/a/f" + std::to_string(i)));
    Write(tmp / std::string("victim/a/b/\xFF name"));
    fs::create_directory_symlink(tmp / "outside", tmp / "victim/link-out");
    fs::create_symlink(tmp / "outside/keep", tmp / "victim/a/b/file-link");
    Write(tmp / std::string("victim?"));  // what a lossy name would reach

    std::atomic<bool> cancel{false};
    int64_t reported = 0;
    TDeleteReport report;
    DeletePermanently(tmp / "victim", report, &cancel, [&](int64_t n) { reported = n; });
    EXPECT_TRUE(report.failures.empty())
        << report.failures[0].path << ": " << report.failures[0].reason;
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "victim")));
    EXPECT_EQ(report.deleted, 3000 + 6);
    EXPECT_EQ(reported, 3000);
    EXPECT_TRUE(fs::exists(tmp / "outside/keep"));
    EXPECT_TRUE(fs::exists(tmp / "victim?"));

    // Gone already: said so, nothing else touched.
    TDeleteReport again;
    DeletePermanently(tmp / "victim", again);
    ASSERT_EQ(again.failures.size(), 1u);
    EXPECT_EQ(again.failures[0].reason, "not found");

    // Cancelled before it starts: nothing goes.
    cancel = true;
    TDeleteReport stopped;
    DeletePermanently(tmp / "outside", stopped, &cancel);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(fs::exists(tmp / "outside/keep"));
}

// A chain of folders far deeper than PATH_MAX allows to name and than the
// descriptors a process may hold: deleted whole, no failure.
TEST(PermanentDelete, AnyDepthGoesWithFewDescriptors) {
    TempFolder tmp;
    constexpr int kDepth = 3000;
    int fd = ::open((tmp / "").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < kDepth; ++level) {
        const std::string name = level == 0 ? "deep" : "level-" + std::to_string(level);
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        if (level % 500 == 0) ::close(::openat(fd, "file", O_WRONLY | O_CREAT, 0644));
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        ASSERT_GE(fd, 0);
    }
    ::close(fd);
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit few = saved;
    few.rlim_cur = 128;  // far fewer than the levels
    ::setrlimit(RLIMIT_NOFILE, &few);
    TDeleteReport report;
    DeletePermanently(tmp / "deep", report);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(report.failures.empty())
        << report.failures[0].path.substr(0, 200) << ": " << report.failures[0].reason;
    // The folders and the files beside every 500th (the first lies outside).
    EXPECT_EQ(report.deleted, kDepth + 5);
    EXPECT_TRUE(fs::exists(tmp / "file"));
    EXPECT_FALSE(fs::exists(tmp / "deep"));
}

TEST(PermanentDelete, WhatCannotGoIsReported) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    TempFolder tmp;
    const std::string report = testing::InPrivateMounts([&]() -> std::string {
        fs::create_directories(tmp / "tree/mnt");
        fs::create_directories(tmp / "tree/deep/er");
        Write(tmp / "tree/plain");
        for (const char* at : {"tree/mnt", "tree/deep/er"})
            if (::mount("tmpfs", (tmp / at).c_str(), "tmpfs", 0, "size=1m") != 0) return "skip";
        Write(tmp / "tree/mnt/inside");
        TDeleteReport r;
        DeletePermanently(tmp / "tree", r);
        std::vector<std::string> lines;
        for (const TDeleteFailure& f : r.failures)
            lines.push_back(f.path.substr(tmp.path.string().size()) + ": " + f.reason + "\n");
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string& line : lines)
            out += line;
        out += fs::exists(tmp / "tree/mnt/inside") ? "mount intact" : "mount emptied";
        out += fs::exists(tmp / "tree/plain") ? ", plain kept" : ", plain deleted";
        return out;
    });
    if (report == "skip") GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(report,
              "/tree/deep/er: another file system is mounted here: left in place\n"
              "/tree/mnt: another file system is mounted here: left in place\n"
              "mount intact, plain deleted");
}

}  // namespace
}  // namespace plenova
