// "Compare with..." and "Stop comparing": the shown scan set beside an
// earlier scan of its target (a result file or an MFT dump, picked in a file
// dialog). While it is, the tree shows each row's size then and the change,
// the status line the whole change, and every later scan of the window is
// compared with the same baseline.
#pragma once

#include <QObject>

#include "gui/result_document.h"
#include "views/size_format.h"

class QAction;
class QWidget;

namespace plenova {

class TTopPanel;

class TCompareCommand : public QObject {
    Q_OBJECT
  public:
    TCompareCommand(TResultDocument& document, TTopPanel& top, const TSizeFormat& format,
                    QWidget& window);

    QAction* CompareAction() const { return FCompare; }
    QAction* StopAction() const { return FStop; }
    // "Colour Treemap by Change" (on by default; shown while comparing).
    QAction* ColourAction() const { return FColour; }
    // The comparison as the status line says it: "+12.4 GB since 11/2/26
    // (1,204 new, 311 removed files)".
    static QString SummaryText(const TTreeComparison& comparison, const TSizeFormat& format);

  private:
    void Compare();
    void OnCompared(const QString& error);
    void UpdateActions();

    TResultDocument& FDocument;
    TTopPanel& FTop;
    const TSizeFormat& FFormat;
    QWidget& FWindow;
    QAction* FCompare;
    QAction* FStop;
    QAction* FColour;
    QString FAsked;  // the baseline picked, until its comparison ends
};

}  // namespace plenova
