#include "gui/unread_folders_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/scan_result.h"
#include "gui/gui_text.h"
#include "views/size_format.h"

namespace plenova {

std::vector<TUnreadEntry> UnreadEntries(const TScanResult& result) {
    std::vector<TUnreadEntry> entries;
    if (!result.Session) return entries;
    for (const auto& store : result.Session->Stores())
        for (const TUnreadFolder& unread : store->FUnreadFolders)
            entries.push_back({ToQString(store->GetRecordPath(unread.Folder)),
                               QString::fromStdString(UnreadReason(unread.Error, TrUtf8))});
    return entries;
}

TUnreadFoldersDialog::TUnreadFoldersDialog(std::vector<TUnreadEntry> entries, QWidget* parent)
    : QDialog(parent), FEntries(std::move(entries)) {
    setObjectName(QStringLiteral("dlgUnreadFolders"));
    setWindowTitle(Tr("Folders not read"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        Tr("The scan does not have the entries of these folders: their sizes and counts, and "
           "those of every folder above them, are lower bounds."),
        this);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("twUnreadFolders"));
    FList->setAccessibleName(Tr("Folders not read"));
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setHeaderLabels({Tr("Folder"), Tr("Reason")});
    QList<QTreeWidgetItem*> rows;
    for (size_t i = 0; i < FEntries.size() && i < kMaxRows; ++i)
        rows.append(new QTreeWidgetItem({FEntries[i].path, FEntries[i].reason}));
    if (FEntries.size() > kMaxRows)
        rows.append(new QTreeWidgetItem(
            {Tr("... and %1 more (Copy takes them all)").arg(FEntries.size() - kMaxRows)}));
    FList->addTopLevelItems(rows);
    FList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    FList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(FList, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(Tr("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("btnCopy"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setText(Tr("Close"));
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(ClipboardText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(720, 360);
}

QString TUnreadFoldersDialog::ClipboardText() const {
    QString text;
    for (const TUnreadEntry& entry : FEntries)
        text += entry.path + u'\t' + entry.reason + u'\n';
    return text;
}

}  // namespace plenova
