// The target list (cbDrive): mounted file systems, devices and the user's
// folders from target discovery, then the command entries. A pick by the
// user is reported; picks made by the program are not.
#pragma once

#include <QObject>
#include <QStringList>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "app/target_discovery.h"

class QComboBox;

namespace plenova {

class TTargetList : public QObject {
    Q_OBJECT
  public:
    TTargetList(QComboBox& combo, const TConfiguration& config, QObject* parent);

    // Discovers the targets again and selects the default entry, or the
    // entry of the same text as before.
    void Refresh();
    void RefreshKeepSelection();
    // The same entries filled in again, the selection kept: the command
    // entries in the language now in use.
    void Retranslate();
    // The inputs a discovery of the targets reads (the user's folders).
    TDiscoveryInputs DiscoveryInputs() const;
    // Entries discovered anew (on a worker) take the place of the list's,
    // keeping the selected entry by its text; with selectArrived, the first
    // drive that was not listed before is selected instead (not scanned).
    // True when an entry was selected that way.
    bool ApplyDiscovered(std::vector<TTargetEntry> entries, bool selectArrived = false);
    // The user (or the program for a scan) has chosen an entry.
    bool Chosen() const { return FChosen; }
    const std::vector<TTargetEntry>& Entries() const { return FEntries; }
    const TTargetEntry* Selected() const;
    // Selects an entry without reporting it as the user's pick.
    void Select(int index);
    // The drive entry of a mount point, or -1.
    int EntryOfPath(const std::string& path) const;
    // The first entry of a kind (0 when there is none).
    int EntryOfKind(TTargetKind kind) const;

  signals:
    // The user picked an entry from the list.
    void Picked(const plenova::TTargetEntry& entry);
    // The entries that are drives, as the list names them.
    void DrivesChanged(const QStringList& drives);

  private:
    void Fill(int select);

    QComboBox& FCombo;
    const TConfiguration& FConfig;
    std::vector<TTargetEntry> FEntries;
    bool FQuiet = false;   // the program changes the selection
    bool FChosen = false;  // an entry was picked or selected for a scan
};

}  // namespace plenova
