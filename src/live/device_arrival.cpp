#include "live/device_arrival.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>

#include "engine/diagnostic_log.h"

namespace plenova {

TComponentUSB::TComponentUSB(QObject* parent, const std::string& mountInfo) : QObject(parent) {
    WriteLogLine("USBDev Create");
    StartUdev();
    StartMountTable(mountInfo);
}

TComponentUSB::~TComponentUSB() {
    delete FUdevNotifier;
    delete FMountNotifier;
    if (FMonitor) udev_monitor_unref(FMonitor);
    if (FUdev) udev_unref(FUdev);
    if (FMountInfoFd >= 0) ::close(FMountInfoFd);
}

void TComponentUSB::StartUdev() {
    FUdev = udev_new();
    if (FUdev) FMonitor = udev_monitor_new_from_netlink(FUdev, "udev");
    if (FMonitor &&
        (udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "block", nullptr) < 0 ||
         udev_monitor_filter_add_match_subsystem_devtype(FMonitor, "usb", nullptr) < 0 ||
         udev_monitor_enable_receiving(FMonitor) < 0)) {
        udev_monitor_unref(FMonitor);
        FMonitor = nullptr;
    }
    if (!FMonitor) {
        WriteLogLine("Device arrival: no udev monitor; only mounts are followed");
        return;
    }
    FUdevNotifier = new QSocketNotifier(udev_monitor_get_fd(FMonitor), QSocketNotifier::Read, this);
    FUdevNotifier->setObjectName(QStringLiteral("udevNotifier"));
    connect(FUdevNotifier, &QSocketNotifier::activated, this, [this] { ReadUdev(); });
}

void TComponentUSB::StartMountTable(const std::string& mountInfo) {
    FMountInfoFd = ::open(mountInfo.c_str(), O_RDONLY | O_CLOEXEC);
    if (FMountInfoFd < 0) {
        WriteLogLine("Device arrival: cannot follow " + mountInfo + ": " + std::strerror(errno));
        return;
    }
    // The kernel raises POLLPRI (and POLLERR) once per change of the table;
    // poll itself takes the mark, so nothing has to be read here.
    FMountNotifier = new QSocketNotifier(FMountInfoFd, QSocketNotifier::Exception, this);
    FMountNotifier->setObjectName(QStringLiteral("mountNotifier"));
    connect(FMountNotifier, &QSocketNotifier::activated, this, [this] {
        emit OnUSBArrival();
        emit MountsChanged();
    });
}

void TComponentUSB::ReadUdev() {
    // Every pending device event, so the notifier does not fire again for them.
    while (udev_device* device = udev_monitor_receive_device(FMonitor)) {
        const char* action = udev_device_get_action(device);
        const std::string what = action ? action : "";
        udev_device_unref(device);
        if (what == "remove")
            emit OnUSBRemove();
        else if (what == "add" || what == "change")
            emit OnUSBArrival();
    }
}

}  // namespace plenova
