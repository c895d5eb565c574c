// "Save Treemap Image as .png file": the size and options asked for, the
// file chosen and settled as ".png", then a full-quality drawing of what the
// treemap panel shows (the zoom node, or every source), made and written on
// a worker while the window holds still.
#pragma once

#include <QObject>

#include "app/configuration.h"
#include "gui/background_job.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "treemap/treemap_colours.h"

namespace plenova {

class TTreemapPanel;

class TTreemapImageExport : public QObject {
    Q_OBJECT
  public:
    TTreemapImageExport(TResultDocument& document, const TWindowActions& actions,
                        TConfiguration& config, const TTreemapColours& colours,
                        TTreemapPanel& panel);

    bool Writing() const { return FJob.Running(); }

  signals:
    void Written();
    // What the status line says once the image is written.
    void Notice(const QString& text);

  private:
    void Export();
    void OnWritten(const QString& error);

    TResultDocument& FDocument;
    const TWindowActions& FActions;
    TConfiguration& FConfig;
    const TTreemapColours& FColours;
    TTreemapPanel& FPanel;
    TBackgroundJob FJob;
    QString FFile;  // the image being written
};

}  // namespace plenova
