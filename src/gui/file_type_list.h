// The file-type list's control: a flat list of extensions with movable
// columns whose header clicks sort by the summary's rules (not the swatch).
#pragma once

#include <QTreeView>

namespace plenova {

class TFileTypeList : public QTreeView {
    Q_OBJECT
  public:
    explicit TFileTypeList(QWidget* parent = nullptr);
    void ShowSortIndicatorAt(int modelColumn, bool descending);

  signals:
    void SortRequested(int modelColumn);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace plenova
