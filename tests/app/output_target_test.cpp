// Where the program's outputs go. Every kind of name an export, a file-type
// list or a treemap image can be given, as root (in a mount namespace of the
// test's own, with a /dev made for it: the machine's devices are never
// touched) and as an ordinary user; and signals that end an export half-way.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/program_run.h"

namespace plenova {
namespace {

using testing::ReadBytes;
using testing::RunPlenova;
using testing::TempFolder;
using testing::WriteBytes;

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Set by main: the test runs in a mount namespace with a /dev of its own.
bool gPrivateDev = false;

bool MakeDevice(const char* path, unsigned minor) {
    return ::mknod(path, S_IFCHR | 0666, ::makedev(1, minor)) == 0 && ::chmod(path, 0666) == 0;
}

// /dev as a tmpfs that only this process and its children see: the memory
// devices and the links to the standard streams.
bool MakePrivateDev() {
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755,size=64k") != 0) return false;
    return MakeDevice("/dev/null", 3) && MakeDevice("/dev/zero", 5) && MakeDevice("/dev/full", 7) &&
           MakeDevice("/dev/random", 8) && MakeDevice("/dev/urandom", 9) &&
           ::symlink("/proc/self/fd", "/dev/fd") == 0 &&
           ::symlink("/proc/self/fd/1", "/dev/stdout") == 0 &&
           ::symlink("/proc/self/fd/2", "/dev/stderr") == 0;
}

struct TFormat {
    const char* name;
    const char* option;
    const char* extension;
    const char* standardOutput;  // the name that writes this format to standard output
    std::string magic;           // how the output starts
};

const TFormat kFormats[] = {
    {"CSV", "--export=", ".csv", "-",
     "\xEF\xBB\xBF"
     "File Name,"},
    {"JSON", "--export=", ".json", "-.json", "[1,"},
    {"file types", "--exportfiletypes=", ".csv", "-",
     "\xEF\xBB\xBF"
     "Extension,"},
    {"treemap image", "--treemapimagefile=", ".png", "-", "\x89PNG"},
};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

mode_t ModeOf(const std::string& path, bool follow = true) {
    struct stat info {};
    if ((follow ? ::stat : ::lstat)(path.c_str(), &info) != 0) return 0;
    return info.st_mode;
}

constexpr const char* kAccessListName = "system.posix_acl_access";

std::string AccessList(const std::string& path) {
    char bytes[256];
    const ssize_t size = ::getxattr(path.c_str(), kAccessListName, bytes, sizeof bytes);
    return size > 0 ? std::string(bytes, static_cast<size_t>(size)) : std::string();
}

// An access list that lets one more user read the file (the kernel's
// format: version 2, then tag, permissions and id per entry, in tag order);
// empty where the file system has none.
std::string GiveAccessList(const std::string& path) {
    std::string list;
    auto add32 = [&](uint32_t v) { list.append(reinterpret_cast<const char*>(&v), 4); };
    auto entry = [&](uint16_t tag, uint16_t permissions, uint32_t id) {
        list.append(reinterpret_cast<const char*>(&tag), 2);
        list.append(reinterpret_cast<const char*>(&permissions), 2);
        add32(id);
    };
    add32(2);
    entry(0x01, 6, UINT32_MAX);  // the owner: read, write
    entry(0x02, 4, 65533);       // one more user: read
    entry(0x04, 0, UINT32_MAX);  // the group: nothing
    entry(0x10, 4, UINT32_MAX);  // the mask
    entry(0x20, 0, UINT32_MAX);  // others: nothing
    if (::setxattr(path.c_str(), kAccessListName, list.data(), list.size(), 0) != 0) return {};
    return AccessList(path);
}

// Temporary files an output could have left anywhere below folder.
std::vector<std::string> LeftOvers(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.front() == '.' && name.substr(name.size() - 4) == ".tmp")
            found.push_back(entry.path().string());
    }
    return found;
}

void MakeSmallTree(const std::string& root) {
    fs::create_directories(root + "/sub");
    WriteBytes(root + "/a.txt", "hello");
    WriteBytes(root + "/sub/b.bin", "12345678");
}

// One run's surroundings: a small tree to scan and a folder for the outputs,
// both usable by the user the program runs as.
struct TOutputRun {
    TempFolder dir;
    std::string tree = dir.File("tree"), work = dir.File("work");
    bool unprivileged;

    explicit TOutputRun(bool asNobody) : unprivileged(asNobody && ::geteuid() == 0) {
        ::chmod(dir.path.c_str(), 0755);
        MakeSmallTree(tree);
        fs::create_directories(work);
        fs::create_directories(dir.File(".config"));
        ::chmod(dir.File(".config").c_str(), 0777);
        if (unprivileged) Own(work);
    }
    void Own(const std::string& path) const {
        if (unprivileged) {
            EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
        }
    }
    testing::TRun Run(const TFormat& format, const std::string& name) const {
        return RunPlenova({tree, format.option + name}, dir, {.unprivileged = unprivileged});
    }
};

// A reader on a FIFO for the length of one run. It opens at once (not
// blocking) and holds that FIFO whatever happens to its name, so it never
// hangs: it reads until the writer has closed, or until it is told to stop.
class FifoReader {
  public:
    explicit FifoReader(const std::string& path)
        : FFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        FThread = std::thread([this] {
            char chunk[65536];
            while (!FStop) {
                pollfd wait{FFd, POLLIN, 0};
                if (::poll(&wait, 1, 50) <= 0) continue;
                const ssize_t got = ::read(FFd, chunk, sizeof chunk);
                if (got > 0) FBytes.append(chunk, static_cast<size_t>(got));
                // A hang-up shows only once a writer has come and gone.
                if (got == 0 && (wait.revents & POLLHUP)) break;
            }
            FDone = true;
        });
    }
    ~FifoReader() { Finish(); }
    // What arrived once the writer is done (or after ten seconds without an
    // end: a writer that never came).
    std::string Finish() {
        for (int i = 0; i < 1000 && !FDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        FStop = true;
        if (FThread.joinable()) FThread.join();
        if (FFd >= 0) ::close(FFd);
        FFd = -1;
        return FBytes;
    }

  private:
    int FFd;
    std::atomic<bool> FStop{false}, FDone{false};
    std::string FBytes;
    std::thread FThread;
};

// Each kind of target with every format: the bytes arrive where they should,
// nothing is replaced that should not be, modes stay, the status is right.
void CheckEveryTarget(bool asNobody) {
    for (const TFormat& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string ext = format.extension;
        {
            SCOPED_TRACE("a regular file of mode 0600, another user's, with an access list");
            TOutputRun run(asNobody);
            const std::string out = run.work + "/out" + ext;
            WriteBytes(out, "old");
            ::chmod(out.c_str(), 0600);
            // Root replaces a file of nobody's: the file stays nobody's.
            const bool owned = ::chown(out.c_str(), kNobody, kNobody) == 0;
            const std::string acl = GiveAccessList(out);
            const mode_t mode = ModeOf(out);
            const auto r = run.Run(format, out);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(StartsWith(ReadBytes(out), format.magic));
            EXPECT_EQ(ModeOf(out), mode);
            EXPECT_EQ(AccessList(out), acl);
            struct stat info {};
            ::stat(out.c_str(), &info);
            if (owned) {
                EXPECT_EQ(info.st_uid, kNobody);
            }
            EXPECT_EQ(LeftOvers(run.dir.path), std::vector<std::string>{});
        }
        {
            SCOPED_TRACE("a symbolic link");
            TOutputRun run(asNobody);
            const std::string real = run.work + "/real" + ext, link = run.work + "/link" + ext;
            WriteBytes(real, "old");
            ::chmod(real.c_str(), 0600);
            run.Own(real);
            ASSERT_EQ(::symlink(("real" + ext).c_str(), link.c_str()), 0);
            const auto r = run.Run(format, link);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(S_ISLNK(ModeOf(link, false)));
            EXPECT_TRUE(StartsWith(ReadBytes(real), format.magic));
            EXPECT_EQ(ModeOf(real), S_IFREG | 0600);
        }
        {
            SCOPED_TRACE("a FIFO with a reader");
            TOutputRun run(asNobody);
            const std::string pipe = run.work + "/pipe" + ext;
            ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
            run.Own(pipe);
            FifoReader reader(pipe);
            const auto r = run.Run(format, pipe);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(StartsWith(reader.Finish(), format.magic));
            EXPECT_TRUE(S_ISFIFO(ModeOf(pipe)));
            EXPECT_EQ(LeftOvers(run.dir.path), std::vector<std::string>{});
        }
        {
            SCOPED_TRACE("standard output");
            TOutputRun run(asNobody);
            const auto r = run.Run(format, format.standardOutput);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(StartsWith(r.out, format.magic));
        }
        {
            SCOPED_TRACE("a folder");
            TOutputRun run(asNobody);
            const std::string folder = run.work + "/folder" + ext;
            fs::create_directories(folder);
            WriteBytes(folder + "/kept", "kept");
            const auto r = run.Run(format, folder);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
            EXPECT_EQ(ReadBytes(folder + "/kept"), "kept");
        }
        {
            SCOPED_TRACE("a folder that cannot be written");
            TOutputRun run(asNobody);
            const std::string folder = run.work + "/locked";
            fs::create_directories(folder);
            WriteBytes(folder + "/old" + ext, "old");
            if (run.unprivileged || ::geteuid() != 0) {
                ::chown(folder.c_str(), 0, 0);
                ::chmod(folder.c_str(), 0555);
            } else if (!gPrivateDev ||
                       ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                       ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                               nullptr) != 0) {
                continue;  // root writes anywhere but on a read-only mount
            }
            const auto r = run.Run(format, folder + "/old" + ext);
            if (!run.unprivileged && ::geteuid() == 0) ::umount(folder.c_str());
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.err.find("Permission denied") != std::string::npos ||
                        r.err.find("Read-only file system") != std::string::npos)
                << r.err;
            EXPECT_EQ(ReadBytes(folder + "/old" + ext), "old");
            EXPECT_EQ(LeftOvers(run.dir.path), std::vector<std::string>{});
        }
        if (!gPrivateDev) continue;
        {
            SCOPED_TRACE("/dev/null");
            TOutputRun run(asNobody);
            const auto r = run.Run(format, "/dev/null");
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
        }
        {
            SCOPED_TRACE("/dev/full");
            TOutputRun run(asNobody);
            const auto r = run.Run(format, "/dev/full");
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
            EXPECT_TRUE(S_ISCHR(ModeOf("/dev/full")));
        }
        // Nothing was added to /dev, nothing replaced.
        std::vector<std::string> devices;
        for (const auto& entry : fs::directory_iterator("/dev"))
            devices.push_back(entry.path().filename().string());
        std::sort(devices.begin(), devices.end());
        EXPECT_EQ(devices, (std::vector<std::string>{"fd", "full", "null", "random", "stderr",
                                                     "stdout", "urandom", "zero"}));
    }
}

TEST(OutputTargets, AsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    if (!gPrivateDev) std::fprintf(stderr, "no mount namespace: device targets left out\n");
    CheckEveryTarget(false);
}

TEST(OutputTargets, AsAnOrdinaryUser) {
    CheckEveryTarget(true);
}

// Several sources into one stream follow one another; into a file, the
// further ones go to numbered files beside it.
TEST(OutputTargets, SeveralSourcesIntoOneStream) {
    TOutputRun run(false);
    const std::string second = run.dir.File("second");
    MakeSmallTree(second);
    const auto r = RunPlenova({run.tree, second, "--export=-"}, run.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"" + run.tree + "/\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"" + second + "/\""), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists("-_1"));
    const auto files = RunPlenova({run.tree, second, "--export=" + run.work + "/x.csv"}, run.dir);
    EXPECT_EQ(files.status, 0) << files.err;
    const std::string first = ReadBytes(run.work + "/x.csv"),
                      further = ReadBytes(run.work + "/x_1.csv");
    EXPECT_NE((first + further).find("\"" + run.tree + "/\""), std::string::npos);
    EXPECT_NE((first + further).find("\"" + second + "/\""), std::string::npos);
    EXPECT_EQ(first.find("\"" + second + "/\"") == std::string::npos,
              first.find("\"" + run.tree + "/\"") != std::string::npos);
}

// The program started with its output streams in files, so that it can be
// signalled while it runs.
pid_t Start(const std::vector<std::string>& args, const TempFolder& dir) {
    std::vector<std::string> all = {PLENOVA_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back("--configfolder=" + dir.File(".config"));
    std::vector<std::string> environment = testing::ChildEnvironment({});
    const std::vector<char*> argv = testing::NullTerminated(all),
                             envp = testing::NullTerminated(environment);
    const int out = ::open(dir.File(".stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    return pid;
}

// A result file of many rows: reading it is quick, writing it out again
// takes long enough to be interrupted.
void WriteLargeResultFile(const std::string& path, int rows) {
    std::string text = "File Name,Size,Allocated,Modified,Attributes,Files,Folders\n";
    text += "\"/big/\",0,0,2020/01/01 00:00:00,16," + std::to_string(rows) + ",0\n";
    for (int i = 0; i < rows; ++i)
        text += "\"/big/file" + std::to_string(i) + ".bin\"," + std::to_string(i) +
                ",4096,2020/01/01 00:00:00,0\n";
    WriteBytes(path, text);
}

TEST(OutputSignals, AnInterruptedExportLeavesNoTemporaryFile) {
    TempFolder dir;
    const std::string input = dir.File("input.csv");
    WriteLargeResultFile(input, 400000);
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGINT, "out.csv"}, {SIGTERM, "out.json"}, {SIGHUP, "out.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        const std::string out = dir.File(c.name);
        WriteBytes(out, "old");
        const pid_t pid = Start({input, std::string("--export=") + out}, dir);
        ASSERT_GT(pid, 0);
        // Signalled once the temporary file is there: the export is under way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        bool seen = false;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            seen = !LeftOvers(dir.path).empty();
            if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(seen) << ReadBytes(dir.File(".stdout"));
        ::kill(pid, c.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
            << status << " " << ReadBytes(dir.File(".stdout"));
        EXPECT_EQ(LeftOvers(dir.path), std::vector<std::string>{});
        EXPECT_EQ(ReadBytes(out), "old");
    }
}

}  // namespace
}  // namespace plenova

int main(int argc, char** argv) {
    plenova::gPrivateDev = plenova::MakePrivateDev();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
