// The window's file and folder dialogs. Unattended runs (tests) answer them
// instead of a person, as MessageDlg's answerer does for message boxes.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace plenova {

// "Select Folder" with the accept button "Select", opening at start when
// it exists; empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& start);
// A file to read, from filter ("Name (*.x);;All Files (*)").
QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter);
// A file to write, proposing proposed (a name, or a path whose folder the
// dialog opens) and the filter at filterIndex (0 = first); a name typed
// without extension gets the chosen filter's. The caller asks about
// overwriting, in its own words.
QString ChooseFileToSave(QWidget* parent, const QString& title, const QString& filter,
                         const QString& proposed = {}, int filterIndex = 0);

// The result files a scan can read, for a file dialog: CSV/TSV and the JSON
// exports of ncdu and gdu; "All Files" for such an export saved without an
// extension, which is recognised by its content.
QString ResultFileFilter();

// Given a dialog's title, the answer a person would give (empty = cancel).
// Empty restores the dialogs.
using TDialogAnswer = std::function<QString(const QString& title)>;
void SetDialogAnswerer(TDialogAnswer answer);

}  // namespace plenova
