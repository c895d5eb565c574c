// Drives, devices and mounts that come and go reach the target list
// without a restart. Each device or mount event starts timNewDrive (2 s,
// one-shot, not restarted while it runs: a burst is one rebuild); then the
// targets are discovered again on a worker (mount table, block devices,
// boot sectors, portable devices) and the list is rebuilt on the GUI
// thread keeping its selection. While the user has chosen nothing and
// nothing was scanned, the first drive that arrived is selected, and not
// scanned. A rebuild waits while a scan runs (the device scanned may be
// one the discovery would open).
#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

#include "app/target_discovery.h"
#include "gui/background_job.h"

namespace plenova {

class TComponentUSB;
class TResultDocument;
class TTargetList;

class TDriveArrival : public QObject {
    Q_OBJECT
  public:
    TDriveArrival(TTargetList& targets, TResultDocument& document, QObject* parent = nullptr);
    // A discovery that runs ends first: it writes into the members.
    ~TDriveArrival() override { FDiscovery.Wait(); }

    // usbdev: the device and mount events.
    TComponentUSB& Devices() const { return *FDevices; }
    // Starts timNewDrive unless it runs already (the Select Multiple dialog
    // also asks for a rebuild this way).
    void NewDriveSoon();

  signals:
    // The target list was rebuilt (the drive labels follow).
    void TargetsRebuilt();

  private:
    void timNewDriveTimer();
    void Discovered(const QString& error);

    TTargetList& FTargets;
    TResultDocument& FDocument;
    TComponentUSB* FDevices;
    QTimer FNewDrive{this};  // timNewDrive (a child, so that it can be found by name)
    TBackgroundJob FDiscovery;
    std::vector<TTargetEntry> FFound;  // written by the worker, read when it ended
    bool FAgain = false;               // an event came while the discovery ran
    bool FAfterScan = false;           // the timer fired while a scan ran
};

}  // namespace plenova
