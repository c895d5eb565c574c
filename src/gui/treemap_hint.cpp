/*
 * Delays the tooltip with a single-shot timer that restarts whenever the key under the mouse
 * changes, so quick passes over tiles show nothing.
 */
#include "gui/treemap_hint.h"

#include <QToolTip>
#include <QWidget>

namespace plenova {

namespace {

constexpr int kDelayMs = 100;
constexpr int kShownMs = 30000;

}  // namespace

TTreemapHint::TTreemapHint(QWidget& surface) : QObject(&surface), FSurface(surface) {
    FDelay.setSingleShot(true);
    FDelay.setInterval(kDelayMs);
    connect(&FDelay, &QTimer::timeout, this, [this] {
        if (!FText.isEmpty())
            QToolTip::showText(FSurface.mapToGlobal(FPos), FText, &FSurface, {}, kShownMs);
    });
}

void TTreemapHint::Follow(const QString& key, QPoint pos, const std::function<QString()>& text) {
    // Stored even for an unchanged key, so a pending hint appears at the latest mouse position.
    FPos = pos;
    if (key == FKey) return;
    FKey = key;
    FText = text();
    FDelay.start();
}

void TTreemapHint::Hide() {
    FKey.clear();
    FText.clear();
    FDelay.stop();
    QToolTip::hideText();
}

}  // namespace plenova
