// A page's status strip: a row of text panels, each a label a screen reader
// reads (its text, described by what it shows). Panels have fixed widths or
// take what is left.
#pragma once

#include <QFrame>
#include <QString>
#include <vector>

class QLabel;

namespace plenova {

class TStatusStrip : public QFrame {
    Q_OBJECT
  public:
    // panelNames: what each panel shows, left to right.
    TStatusStrip(const QString& objectName, const std::vector<QString>& panelNames,
                 QWidget* parent = nullptr);

    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // Widths in device-independent pixels, panel by panel; -1 (and any panel
    // past the list) takes what is left.
    void SetPanelWidths(const std::vector<int>& widths);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }

  private:
    std::vector<QLabel*> FPanels;
};

}  // namespace plenova
