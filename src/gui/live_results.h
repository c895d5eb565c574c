// The result follows the disk after a scan (MonitorFileSystemForChanges):
// a folder monitor for each walked source of this machine, started when a
// scan's result is shown and stopped when the next scan begins. What they
// report is gathered and read into the result 250 ms after the last change
// and at most 2 s after the first one not yet read (a steady writer must
// not keep the results from ever catching up), off the GUI thread, by the
// result document. Result files, dumps, raw volumes and devices stay as
// they were read.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/scan_result.h"
#include "engine/mount_table.h"
#include "live/folder_monitor.h"

namespace plenova {

class TResultDocument;

class TLiveResults : public QObject {
    Q_OBJECT
  public:
    TLiveResults(TResultDocument& document, bool enabled, QObject* parent = nullptr);
    ~TLiveResults() override;

    // How many sources are watched now.
    size_t Watched() const { return FWatches.size(); }
    // MonitorFileSystemForChanges changed (the settings dialog): on, the
    // result shown is watched from now on (what changed since it was
    // scanned is listed again); off, every monitor stops.
    void SetEnabled(bool enabled);
    bool Enabled() const { return FEnabled; }

    // The mount table changed: a mount that appeared inside a watched
    // source takes what it covers out of the totals, one that went gives it
    // back (read and watched again); a source whose own file system went is
    // no longer live.
    void MountsChanged();

  signals:
    // A line for the status: how much is watched when the watch limit left
    // folders out, many changes at once, a monitor that stopped and why.
    void StatusText(const QString& text);

  private:
    struct TWatch {
        TNTFS_FILES* store;
        std::unique_ptr<TFolderMon> monitor;
        TMountsOfFolder mounts;  // as last seen
    };

    void Start();
    void Stop();
    void Watch(TNTFS_FILES& store);
    void Received(TNTFS_FILES* store, std::vector<TFolderItemInfo> changes, bool lost);
    TScanResult::TDiskChanges& PendingOf(TNTFS_FILES* store);
    // False when the store was not watched (any more).
    bool Unwatch(TNTFS_FILES* store);
    void ApplySoon();
    void ApplyPending();

    TResultDocument& FDocument;
    bool FEnabled;
    std::vector<TWatch> FWatches;
    std::vector<TScanResult::TDiskChanges> FPending;
    unsigned FGeneration = 0;  // reports of monitors stopped since are dropped
    QTimer FQuiet;             // 250 ms after the last change
    QTimer FCap;               // 2 s after the first change not yet read
    double FScanStarted = 0;   // seconds since 1970, when the last scan began
};

}  // namespace plenova
