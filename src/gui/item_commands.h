// What the window does with the items of a list: the item menu (a
// right-click, or the treemap's), opening a file of this machine with its
// application (a double click), Copy Path, and removing items from the
// disk (TItemRemoval).
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

#include "gui/item_launcher.h"
#include "gui/item_removal.h"
#include "gui/result_document.h"
#include "gui/selected_items.h"
#include "gui/window_actions.h"

class QAbstractItemView;
class QAction;
class QPoint;
class QWidget;

namespace plenova {

// The item menu's own entries carry the numbers 12345000-12345011 (Open
// Terminal Here, Copy Path, Explore Folder, Export to CSV file..., Copy
// file and size info to clipboard, Plenova, the four treemap options, Zoom
// and Unzoom) as their "commandNumber" property.
inline constexpr int kFirstMenuCommandNumber = 12345000;

class TItemCommands : public QObject {
    Q_OBJECT
  public:
    TItemCommands(TResultDocument& document, const TWindowActions& actions,
                  const TSizeFormat& format, QWidget& window);

    TItemRemoval& Removal() const { return *FRemoval; }
    TItemLauncher& Launcher() const { return *FLauncher; }
    // A list whose selection (source) Copy, Cut, the launches and the
    // removals take: their keys work in it, never in a text box. paths
    // gives Copy Path the selected rows' paths, of any source.
    void AttachTo(QWidget* list, TItemSource source, std::function<QStringList()> paths);

    // The menu for the selected items of a list, at pos in its viewport.
    // fromTreemap: the treemap asked (its options join the menu).
    void ShowMenu(QAbstractItemView* view, const QPoint& pos, bool fromTreemap = false);
    // A right-click: the row under the mouse joins or becomes the
    // selection, then the menu opens.
    void ShowMenuAt(QAbstractItemView* view, const QPoint& pos);
    void Open(const TNTFS_FILES* store, const std::u16string& path);
    void SetDoubleClickOpens(bool opens) { FDoubleClickOpens = opens; }

  private:
    struct TList {
        const QWidget* widget;
        TItemSource source;
        std::function<QStringList()> paths;
    };
    const TList* AskingList() const;
    std::vector<TSelectedItem> CurrentItems(bool withSourceRoots) const;
    void CopyPaths();
    void NumberMenuCommands();
    // The selected files and folders on the clipboard as file managers
    // paste them, to be copied or moved.
    void PutItemsOnClipboard(bool cut);

    TResultDocument& FDocument;
    const TWindowActions& FActions;
    QWidget& FWindow;
    TItemRemoval* FRemoval = nullptr;
    TItemLauncher* FLauncher = nullptr;
    QAction* FCopy = nullptr;  // actCopy
    QAction* FCut = nullptr;   // actCut
    std::vector<TList> FLists;
    const QWidget* FMenuList = nullptr;  // the list whose item menu is open
    bool FDoubleClickOpens = true;
};

}  // namespace plenova
