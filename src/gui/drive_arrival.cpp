/*
 * Turns device events into rebuilds of the target list. NewDriveSoon starts the timer, its handler
 * starts a discovery that fills FFound on the worker, and Discovered hands the result to the list.
 * An event that comes at a bad time is remembered in a flag: FAfterScan is taken up when the scan
 * ends, FAgain when the discovery does.
 */
#include "gui/drive_arrival.h"

#include "engine/diagnostic_log.h"
#include "gui/result_document.h"
#include "gui/target_list.h"
#include "live/device_arrival.h"

namespace plenova {

namespace {

constexpr int kNewDriveMs = 2000;

}  // namespace

TDriveArrival::TDriveArrival(TTargetList& targets, TResultDocument& document, QObject* parent)
    : QObject(parent), FTargets(targets), FDocument(document), FDevices(new TComponentUSB(this)) {
    FNewDrive.setObjectName(QStringLiteral("timNewDrive"));
    FNewDrive.setSingleShot(true);
    FNewDrive.setInterval(kNewDriveMs);
    connect(&FNewDrive, &QTimer::timeout, this, [this] { timNewDriveTimer(); });
    connect(FDevices, &TComponentUSB::OnUSBArrival, this, [this] { NewDriveSoon(); });
    connect(FDevices, &TComponentUSB::OnUSBRemove, this, [this] { NewDriveSoon(); });
    connect(&FDiscovery, &TBackgroundJob::Finished, this, &TDriveArrival::Discovered);
    connect(&FDocument, &TResultDocument::ModeChanged, this, [this] {
        if (FAfterScan && !FDocument.Scanning()) {
            FAfterScan = false;
            timNewDriveTimer();
        }
    });
}

void TDriveArrival::NewDriveSoon() {
    // Events at 0, 0.5 and 1.9 s give one rebuild at 2 s; restarting the timer would let a steady
    // stream put it off.
    if (!FNewDrive.isActive()) FNewDrive.start();
}

void TDriveArrival::timNewDriveTimer() {
    if (FDocument.Scanning()) {
        FAfterScan = true;
        return;
    }
    if (FDiscovery.Running()) {
        FAgain = true;
        return;
    }
    WriteLogLine("Drives changed: the target list is built again");
    // The inputs are collected here on the GUI thread, so the worker does not call the target
    // list.
    FDiscovery.Start(
        [this, inputs = FTargets.DiscoveryInputs()] { FFound = RefreshTargetList(inputs); });
}

void TDriveArrival::Discovered(const QString& error) {
    if (!error.isEmpty()) {
        WriteLogLine("The target list stays as it was: " + error.toStdString());
    } else {
        // Nothing chosen and nothing scanned yet: the drive just plugged in
        // is what the user is about to look at.
        const bool selectArrived = !FTargets.Chosen() && !FDocument.Result() && FDocument.Idle();
        FTargets.ApplyDiscovered(std::move(FFound), selectArrived);
        FFound.clear();
        emit TargetsRebuilt();
    }
    // Done after a failure too, and through the timer, so the checks for a running scan apply
    // again.
    if (std::exchange(FAgain, false)) NewDriveSoon();
}

}  // namespace plenova
