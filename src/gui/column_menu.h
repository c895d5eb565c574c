// The header's menu that hides and shows a list's columns.
#pragma once

#include <QPoint>

class QHeaderView;

namespace plenova {

// Lists every column in the order the header shows them, checked when
// shown; the column alwaysShown (the names) cannot be hidden. Opens at a
// global position and returns when it closes.
void ShowColumnMenu(QHeaderView* header, const QPoint& at, int alwaysShown);

// Opens the menu on a right click on the header.
void OfferColumnMenu(QHeaderView* header, int alwaysShown);

}  // namespace plenova
