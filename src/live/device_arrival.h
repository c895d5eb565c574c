// Drives, devices and mounts that come and go while the window is open: a
// udev monitor of the block and usb subsystems, and the mount table
// (/proc/self/mountinfo, which the kernel marks with POLLPRI whenever a
// mount appears, goes or moves). Both are read on the owner's event loop;
// reading costs nothing while nothing changes. Without udev (no udev
// daemon, no netlink socket) the mount table alone is followed.
#pragma once

#include <QObject>
#include <memory>
#include <string>

class QSocketNotifier;

struct udev;
struct udev_monitor;

namespace plenova {

class TComponentUSB : public QObject {
    Q_OBJECT
  public:
    explicit TComponentUSB(QObject* parent = nullptr,
                           const std::string& mountInfo = "/proc/self/mountinfo");
    ~TComponentUSB() override;

    // Whether udev reports devices (else only mounts are followed).
    bool FollowsDevices() const { return FMonitor != nullptr; }
    // Whether the mount table is followed.
    bool FollowsMounts() const { return FMountInfoFd >= 0; }

  signals:
    // A device was added or changed, or a mount appeared, went or moved.
    void OnUSBArrival();
    // A device was removed.
    void OnUSBRemove();
    // The mount table changed (after OnUSBArrival).
    void MountsChanged();

  private:
    void StartUdev();
    void StartMountTable(const std::string& mountInfo);
    void ReadUdev();

    struct udev* FUdev = nullptr;
    struct udev_monitor* FMonitor = nullptr;
    QSocketNotifier* FUdevNotifier = nullptr;
    int FMountInfoFd = -1;
    QSocketNotifier* FMountNotifier = nullptr;
};

}  // namespace plenova
