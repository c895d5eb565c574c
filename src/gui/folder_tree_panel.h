// The folder tree of the "Tree View" page and its status strip: the view
// over the document's tree, one truth for its selection (TTreeViewSync),
// the navigation commands (Select Parent, Reselect Child, Reset tree
// expansion, Expand All), the selection totals, sorting by a header click,
// and what the treemap and the file types ask of the tree (reveal a node,
// select one alone, open the zoom node, select an extension's files). What
// was open and selected is remembered when a scan begins and found again by
// path in its result.
#pragma once

#include <QObject>
#include <QString>

#include "app/configuration.h"
#include "app/window_state.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "views/node_lookup.h"
#include "views/size_format.h"

class QWidget;

namespace plenova {

class TFolderTreeView;
class TFolderTreeModel;
class TFolderTreeDelegate;
class TTreeViewSync;
class TStatusStrip;
class TItemIcons;

class TFolderTreePanel : public QObject {
    Q_OBJECT
  public:
    // The view and the status strip are made with parent as their parent;
    // the window places them.
    TFolderTreePanel(TResultDocument& document, const TWindowActions& actions,
                     TConfiguration& config, const TSizeFormat& format, TItemIcons& icons,
                     QWidget* parent);

    TFolderTreeView& View() const { return *FView; }
    TFolderTreeModel& Model() const { return *FModel; }
    TFolderTreeDelegate& Delegate() const { return *FDelegate; }
    TStatusStrip& Status() const { return *FStatus; }

    // Selects (or, added to a selection, toggles) the node and shows it:
    // only the path to it stays opened below the first source.
    void Reveal(TNodeId node, bool alone);
    // The node alone selected and focused; show scrolls it into view.
    void SelectOnly(TNodeId node, bool show);
    // The treemap's zoom node is shown opened.
    void ShowOpened(TNodeId node);
    // Every file of the extensions selected ("Select" of the file types).
    void SelectFilesOfExtensions(const QStringList& extensions);
    void UpdateSelectionTotals();
    void SetHoverText(const QString& text);

    void ApplyState(const TWindowState& state, const TCommandLine& commandLine);
    // Dragging out of the list, alternate row colours, horizontal lines.
    void SetListLook(bool dragOut, bool alternateRows, bool horizontalLines);
    void SaveState(TWindowState& state) const;

  signals:
    // Double click on a file: open it with its application.
    void OpenRequested(const plenova::TNTFS_FILES* store, const std::u16string& path);
    void ContextMenuRequested(QPoint pos);
    void FontHeightRequested(int height);
    // The navigation state changed (Reselect Child's action follows).
    void NavigationChanged();
    // Reset tree expansion also leaves the treemap's zoom.
    void ExpansionReset();
    // Something the status line should say (folders too deep to open).
    void Notice(const QString& text);

  private:
    void Connect();
    void OnAboutToChange(TResultChange why);
    void OnChanged();
    void ShowChangeColumns(bool shown);
    void OnViewSelectionChanged(TNodeId node);
    void OnSortRequested(int column);
    void SelectParent();
    void ReselectChild();
    void ShowNavigatedSelection();
    void ResetExpansion();
    void ExpandAll();
    // "*": every folder below node opened.
    void ExpandBelow(TNodeId node);
    QString TooDeepText() const;

    TResultDocument& FDocument;
    const TWindowActions& FActions;
    TConfiguration& FConfig;
    const TSizeFormat& FFormat;
    TFolderTreeView* FView = nullptr;
    TFolderTreeModel* FModel = nullptr;
    TFolderTreeDelegate* FDelegate = nullptr;
    TTreeViewSync* FSync = nullptr;
    TStatusStrip* FStatus = nullptr;
    TTreeColumn FSortColumn = kTreeAllocated;
    bool FSortDescending = true;
    bool FShowingChanges = false;  // the change columns are shown
    // The row at the top of the view while the disk's changes or a removal
    // load a new tree: the view keeps its place, found again by path.
    TNodeAddress FKeptTop;
};

}  // namespace plenova
