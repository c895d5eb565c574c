// Paints the file list's cells: the name with its icon and the path, both
// with the search's matches marked up, the "Percent of Drive" bar across
// the whole cell, and the shared row styles of the lists.
#pragma once

#include <QStringList>

#include "gui/list_delegate.h"

namespace plenova {

class TFileListModel;

class TFileListDelegate : public TListDelegate {
    Q_OBJECT
  public:
    TFileListDelegate(TFileListModel& model, QObject* parent = nullptr);
    // The literal fragments of the list's search, taken after each load.
    void SetFragments(QStringList fragments) { FFragments = std::move(fragments); }

  protected:
    const TMFT_RECORD* RecordOf(const QModelIndex& index) const override;
    bool IsSortColumn(const QModelIndex& index) const override;
    bool IsDimmed(const QModelIndex& index) const override;
    bool ShowsAttributeColours(const QModelIndex& index) const override;
    void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   const QColor& text) const override;

  private:
    // Name or path as markup with the search's matches marked.
    QString Marked(const QModelIndex& index, bool path, bool dark) const;

    TFileListModel& FModel;
    QStringList FFragments;
};

}  // namespace plenova
