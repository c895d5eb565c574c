/*
 * Offers a header's columns as a menu of check marks, each of which hides or shows its column as
 * soon as it is toggled. OfferColumnMenu installs the context menu handler, and ShowColumnMenu
 * builds a fresh menu on every call from the header's present state.
 */
#include "gui/column_menu.h"

#include <QHeaderView>
#include <QMenu>

namespace plenova {

void ShowColumnMenu(QHeaderView* header, const QPoint& at, int alwaysShown) {
    const QAbstractItemModel* model = header->model();
    if (!model) return;
    QMenu menu(header);
    menu.setObjectName(QStringLiteral("pmColumns"));
    // Entries follow the order on screen: with section 3 dragged to the front, visual 0 gives
    // section 3.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        // A column without a caption (a colour swatch) is offered by its
        // accessible name.
        QString caption = model->headerData(section, Qt::Horizontal).toString();
        if (caption.isEmpty())
            caption = model->headerData(section, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        QAction* action = menu.addAction(caption);
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(section));
        action->setEnabled(section != alwaysShown);
        // Connected after setChecked, so filling the menu changes no column.
        QObject::connect(action, &QAction::toggled, header, [header, section](bool shown) {
            header->setSectionHidden(section, !shown);
        });
    }
    menu.exec(at);
}

void OfferColumnMenu(QHeaderView* header, int alwaysShown) {
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QHeaderView::customContextMenuRequested, header,
                     [header, alwaysShown](const QPoint& at) {
                         ShowColumnMenu(header, header->mapToGlobal(at), alwaysShown);
                     });
}

}  // namespace plenova
