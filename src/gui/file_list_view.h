// The file list's control: the shared list behaviour plus typing: a
// printable key pressed in the list goes to the search box.
#pragma once

#include "gui/result_list_view.h"
#include "views/file_list.h"

namespace plenova {

class TFileListModel;
class TFileListDelegate;

class TFileListView : public TResultListView {
    Q_OBJECT
  public:
    explicit TFileListView(QWidget* parent = nullptr);

    void SetFileModel(TFileListModel* model, TFileListDelegate* delegate);
    void ShowSortIndicator(TFileColumn column, bool descending);
    // Duplicate rows: expansion buttons and the two duplicate columns.
    void ShowDuplicates(bool shown);

  signals:
    // Printable text typed while the list had the focus.
    void TextTyped(const QString& text);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool IsFolder(TNodeId id) const override;

  private:
    TFileListModel* FModel = nullptr;
};

}  // namespace plenova
