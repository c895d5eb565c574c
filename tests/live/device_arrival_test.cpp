// The device and mount events on the event loop: a mount made and taken
// away in a mount namespace of the test's own reaches the component as a
// change of the mount table each time (and as an arrival, which rebuilds
// the target list).
#include "live/device_arrival.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/in_child.h"

namespace plenova {
namespace {

namespace fs = std::filesystem;

TEST(DeviceArrival, MountsMadeAndTakenAwayAreReported) {
    std::string pattern = (fs::temp_directory_path() / "plenova-arrival-XXXXXX").string();
    const fs::path at = ::mkdtemp(pattern.data());
    const std::string report = testing::InChild(false, [&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "skip";
        int argc = 1;
        char name[] = "device_arrival_test";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        TComponentUSB devices;
        if (!devices.FollowsMounts()) return "the mount table is not followed";
        int arrivals = 0, changes = 0;
        QObject::connect(&devices, &TComponentUSB::OnUSBArrival, [&] { ++arrivals; });
        QObject::connect(&devices, &TComponentUSB::MountsChanged, [&] {
            ++changes;
            QCoreApplication::exit();
        });
        QTimer timeout;
        QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(); });
        timeout.start(5000);
        std::string found;
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) return "skip";
        QCoreApplication::exec();
        found += "mounted: " + std::to_string(changes);
        ::umount2(at.c_str(), MNT_DETACH);
        QCoreApplication::exec();
        found +=
            ", unmounted: " + std::to_string(changes) + ", arrivals: " + std::to_string(arrivals);
        return found;
    });
    fs::remove(at);
    if (report == "skip") GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(report, "mounted: 1, unmounted: 2, arrivals: 2");
}

}  // namespace
}  // namespace plenova
