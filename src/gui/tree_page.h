// The "Tree View" page: the folder tree with the file types beside it and
// the treemap below, over the tree's status strip. The page wires its three
// panels together (the treemap reveals and selects in the tree, the file
// types select an extension's files, resetting the tree's expansion leaves
// the zoom) and keeps the splitters' sizes.
#pragma once

#include <QWidget>

#include "app/configuration.h"
#include "app/window_state.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "treemap/treemap_colours.h"
#include "views/size_format.h"

class QSplitter;

namespace plenova {

class TFolderTreePanel;
class TFileTypesPanel;
class TTreemapPanel;
class TTreemapImageExport;
class TItemIcons;

class TTreePage : public QWidget {
    Q_OBJECT
  public:
    TTreePage(TResultDocument& document, const TWindowActions& actions, TConfiguration& config,
              const TSizeFormat& format, TItemIcons& icons, TTreemapColours& colours,
              QWidget* parent);
    // The panels go before the document they read.
    ~TTreePage() override;

    TFolderTreePanel& Tree() const { return *FTree; }
    TFileTypesPanel& Types() const { return *FTypes; }
    TTreemapPanel& Treemap() const { return *FTreemap; }
    TTreemapImageExport& ImageExport() const { return *FImageExport; }

    // The panels' settings and the splitters'.
    void ApplyState(const TWindowState& state, const TCommandLine& commandLine);
    void SaveState(TWindowState& state) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Connect();
    // The splitters' sizes from the shares, for the panes shown.
    void ApplyShares();
    void KeepShares();

    TFolderTreePanel* FTree = nullptr;
    TFileTypesPanel* FTypes = nullptr;
    TTreemapPanel* FTreemap = nullptr;
    TTreemapImageExport* FImageExport = nullptr;
    QSplitter* FTreemapSplit = nullptr;  // the tree above, the treemap below
    QSplitter* FTypesSplit = nullptr;    // the tree left, the file types right
    int FTreemapHeight = 223;            // the treemap's height while it is shown
    double FTreemapShare = 0.4;          // of the page's height, while the treemap is shown
    double FTypesShare = 0.38;           // of its width, while the file types are shown
};

}  // namespace plenova
