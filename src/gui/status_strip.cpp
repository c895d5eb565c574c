/*
 * Builds a row of labels, one for each panel name, and addresses them by position: a panel has the
 * same index in FPanels and in the layout. Text calls with an index out of range are ignored or
 * give an empty string, and SetPanelWidths decides which panels are fixed and which stretch.
 */
#include "gui/status_strip.h"

#include <QHBoxLayout>
#include <QLabel>

namespace plenova {

TStatusStrip::TStatusStrip(const QString& objectName, const std::vector<QString>& panelNames,
                           QWidget* parent)
    : QFrame(parent) {
    setObjectName(objectName);
    setAccessibleName(QStringLiteral("Status"));
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(6);
    for (size_t i = 0; i < panelNames.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(objectName + QStringLiteral("Panel") + QString::number(i));
        // The panel's text is what a screen reader speaks; its description
        // says what the panel shows.
        panel->setAccessibleDescription(panelNames[i]);
        // Plain text keeps a name holding something like "<b>" from being read as markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(0);
        // Ignored lets a panel shrink below its text, so a long path does not force the window
        // wider.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(panel, i + 1 == panelNames.size() ? 1 : 0);
        FPanels.push_back(panel);
    }
}

void TStatusStrip::SetPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= PanelCount()) return;
    FPanels[size_t(panel)]->setText(text);
    // The tooltip shows the whole text when the panel is too narrow for it.
    FPanels[size_t(panel)]->setToolTip(text);
}

QString TStatusStrip::PanelText(int panel) const {
    return panel >= 0 && panel < PanelCount() ? FPanels[size_t(panel)]->text() : QString();
}

void TStatusStrip::SetPanelWidths(const std::vector<int>& widths) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (size_t i = 0; i < FPanels.size(); ++i) {
        // With three panels and widths {120, -1}, panel 0 is fixed at 120 while panels 1 and 2
        // share the rest equally.
        const bool fixed = i < widths.size() && widths[i] >= 0;
        FPanels[i]->setSizePolicy(fixed ? QSizePolicy::Fixed : QSizePolicy::Ignored,
                                  QSizePolicy::Preferred);
        if (fixed) FPanels[i]->setFixedWidth(widths[i]);
        row->setStretch(static_cast<int>(i), fixed ? 0 : 1);
    }
}

}  // namespace plenova
