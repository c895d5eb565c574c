// The treemap's hint: the path and sizes of the tile under the mouse (or the
// free space of a source), shown a moment after the mouse settles on a tile
// and kept for half a minute.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

namespace plenova {

class TTreemapHint : public QObject {
    Q_OBJECT
  public:
    explicit TTreemapHint(QWidget& surface);

    // The mouse is at pos over what key names; text() is shown for it. A key
    // that was shown already keeps its hint.
    void Follow(const QString& key, QPoint pos, const std::function<QString()>& text);
    // The mouse left every tile.
    void Hide();

  private:
    QWidget& FSurface;
    QTimer FDelay;
    QString FKey, FText;
    QPoint FPos;
};

}  // namespace plenova
