// The file types beside the folder tree: totals by extension (or by
// category) of the document's result, the colour each has on the treemap,
// selecting every file of a row's extensions (the folder tree panel carries
// it out), and "Export File Types to CSV file...".
#pragma once

#include <QObject>
#include <QString>

#include "app/command_line.h"
#include "app/configuration.h"
#include "app/window_state.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "treemap/treemap_colours.h"
#include "views/size_format.h"

class QAction;
class QWidget;

namespace plenova {

class TFileTypeList;
class TFileTypeModel;
class TFileTypeDelegate;
class TItemIcons;

class TFileTypesPanel : public QObject {
    Q_OBJECT
  public:
    // The list is made with parent as its parent; the window places it.
    TFileTypesPanel(TResultDocument& document, const TWindowActions& actions,
                    TConfiguration& config, const TSizeFormat& format, TItemIcons& icons,
                    TTreemapColours& colours, QWidget* parent);

    TFileTypeList& List() const { return *FList; }
    TFileTypeModel& Model() const { return *FModel; }

    void ApplyState(const TWindowState& state, const TCommandLine& commandLine);
    void SaveState(TWindowState& state) const;
    // The type names in the interface's language now in use, and the list
    // loaded again with them.
    void Retranslate();

  signals:
    void SelectExtensionsRequested(const QStringList& extensions);
    // The export looked up type names and icons: the lists may show them.
    void TypesNamed();

  private:
    void Connect();
    void Load();
    void WidenNumberColumns();
    void ShowSort();
    void ShowMenu(const QPoint& pos);
    void Export();

    TResultDocument& FDocument;
    const TWindowActions& FActions;
    TConfiguration& FConfig;
    TItemIcons& FIcons;
    TFileTypeList* FList = nullptr;
    TFileTypeModel* FModel = nullptr;
    TFileTypeDelegate* FDelegate = nullptr;
    QAction* FGroupByCategory = nullptr;  // actGroupFileTypesByCategory
};

// The folder exports are proposed in: the last one used, else the
// documents folder.
QString ExportFolder(const TConfiguration& config);
// "yyyyMMddHHmmss" of now, as export names carry it.
QString ExportTimeStamp();

}  // namespace plenova
