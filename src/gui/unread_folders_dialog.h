// The list behind the status line's "(2 folders could not be read)": every
// folder of the result whose entries the scan does not have, with why, and
// Copy for all of them. Modeless: the window stays usable beside it.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QTreeWidget;

namespace plenova {

struct TScanResult;

struct TUnreadEntry {
    QString path;
    QString reason;
};

// The unread folders of every source, in the order the scan met them.
std::vector<TUnreadEntry> UnreadEntries(const TScanResult& result);

class TUnreadFoldersDialog : public QDialog {
    Q_OBJECT
  public:
    TUnreadFoldersDialog(std::vector<TUnreadEntry> entries, QWidget* parent);

    // "PATH<TAB>REASON" lines, every entry (also those past the list's cap).
    QString ClipboardText() const;
    QTreeWidget& List() const { return *FList; }

    // Rows listed at most; Copy takes them all.
    static constexpr size_t kMaxRows = 10000;

  private:
    std::vector<TUnreadEntry> FEntries;
    QTreeWidget* FList = nullptr;
};

}  // namespace plenova
