/*
 * Connects the file-type list, its model and its delegate with the result document and the
 * window's actions. A changed document reloads the model from the result's summary, after which
 * the sort indicator and the number columns are brought up to date. Header clicks, the context
 * menu, grouping and the CSV export are handled here as well. ApplyState and SaveState carry
 * columns, sorting, grouping and visibility between the list and the window state.
 */
#include "gui/file_types_panel.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QStandardPaths>
#include <algorithm>

#include "engine/diagnostic_log.h"
#include "gui/column_menu.h"
#include "gui/file_dialogs.h"
#include "gui/file_type_delegate.h"
#include "gui/file_type_list.h"
#include "gui/file_type_model.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/header_columns.h"
#include "gui/item_icons.h"
#include "gui/message_dialog.h"
#include "resultfile/file_type_export.h"

namespace plenova {

namespace {

// Design widths by TFileTypeColumn: type, size, files, percent, extension,
// swatch (always 25), allocated, category.
constexpr int kColumnWidths[kTypeColumnCount] = {140, 70, 60, 90, 80, 25, 70, 90};
constexpr int kSwatchWidth = 25;

// Adapts ModelColumnOf to plain integers for the header helpers. The result is a logical section,
// which stays the same when the user moves columns.
int Section(int column) {
    return TFileTypeModel::ModelColumnOf(static_cast<TFileTypeColumn>(column));
}

}  // namespace

QString ExportFolder(const TConfiguration& config) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString folder = QString::fromStdString(
        config.Ini().ReadString(kMainSection, "export_folder", documents.toStdString()));
    // Trailing separators go, but at least one character stays: "/data//" becomes "/data", while
    // "/" remains the root.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

QString ExportTimeStamp() {
    // Local time from year to second with fixed widths, so file names that carry it sort by time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
}

TFileTypesPanel::TFileTypesPanel(TResultDocument& document, const TWindowActions& actions,
                                 TConfiguration& config, const TSizeFormat& format,
                                 TItemIcons& icons, TTreemapColours& colours, QWidget* parent)
    : QObject(parent), FDocument(document), FActions(actions), FConfig(config), FIcons(icons) {
    // The list belongs to the parent widget, whereas model, delegate and grouping action are
    // children of the panel.
    FList = new TFileTypeList(parent);
    FModel = new TFileTypeModel(format, icons, this);
    FDelegate = new TFileTypeDelegate(*FModel, colours, this);
    FList->setModel(FModel);
    FList->setItemDelegate(FDelegate);
    OfferColumnMenu(FList->header(), Section(kTypeExtension));
    FGroupByCategory = new QAction(Tr("Group by Category"), this);
    FGroupByCategory->setObjectName(QStringLiteral("actGroupFileTypesByCategory"));
    FGroupByCategory->setCheckable(true);
    Connect();
}

void TFileTypesPanel::Connect() {
    connect(FActions.showFileTypes, &QAction::toggled, this,
            [this](bool shown) { FList->setVisible(shown); });
    connect(FActions.exportFileTypes, &QAction::triggered, this, Guarded([this] { Export(); }));
    connect(FList, &TFileTypeList::SortRequested, this, Guarded([this](int column) {
                // A click that sorted nothing ends here. Otherwise the indicator is taken from the
                // view, which decides column and direction, and the cells are repainted because
                // the delegate asks which column is sorted.
                if (!FModel->HeaderClick(column)) return;
                ShowSort();
                FList->viewport()->update();
            }));
    connect(FList, &QWidget::customContextMenuRequested, this,
            Guarded([this](const QPoint& pos) { ShowMenu(pos); }));
    connect(&FDocument, &TResultDocument::Changed, this, Guarded([this] { Load(); }));
    connect(FGroupByCategory, &QAction::toggled, this, Guarded([this](bool grouped) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                FModel->SetGroupByCategory(grouped);
                QApplication::restoreOverrideCursor();
                // Grouped rows show other figures, which may need more room.
                WidenNumberColumns();
            }));
}

void TFileTypesPanel::ShowSort() {
    const TFileTypeView& view = FModel->View();
    FList->ShowSortIndicatorAt(TFileTypeModel::ModelColumnOf(view.SortColumn()),
                               view.SortDescending());
}

void TFileTypesPanel::Retranslate() {
    // The type descriptions are renewed first, because Load passes these associations to the view
    // that it fills.
    FIcons.Associations().Redescribe();
    Load();
}

void TFileTypesPanel::Load() {
    const TScanResult* result = FDocument.Result();
    // Both the result and its tree have to exist; without either the list is emptied, though its
    // sort and grouping stay.
    if (!result || !FDocument.Tree()) {
        FModel->Clear();
        return;
    }
    FModel->Load(result->Summary);
    ShowSort();
    // Comes after the load, since it measures the texts of the rows now shown.
    WidenNumberColumns();
}

// A number column narrower than its widest figure widens to it, so that no
// figure shows only its tail behind "…"; columns are never narrowed here,
// the user's widths stay. The rows measured are the first ones in the
// shown order (the largest figures when sorted by an amount): a result
// with ten thousand extensions would take the window a noticeable moment.
void TFileTypesPanel::WidenNumberColumns() {
    constexpr int kRowsMeasured = 200;
    const int rows = std::min(FModel->rowCount(), kRowsMeasured);
    for (int column = 0; column < FModel->columnCount(); ++column) {
        // Number columns are recognised by their right alignment, so the model's RightAligned
        // decides which ones are measured.
        const auto alignment = Qt::Alignment(
            FModel->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        // A hidden column reports a width of 0 and would otherwise count as too narrow.
        if (!(alignment & Qt::AlignRight) || FList->isColumnHidden(column)) continue;
        int needed = 0;
        for (int row = 0; row < rows; ++row)
            needed = std::max(needed, FList->fontMetrics().horizontalAdvance(
                                          FModel->index(row, column).data().toString()));
        needed += 8;  // the cell's paddings, as the delegate's size hint counts them
        // A figure 66 pixels wide needs 74: a column of 70 grows to 74, one of 90 stays.
        if (needed > FList->columnWidth(column)) FList->setColumnWidth(column, needed);
    }
}

void TFileTypesPanel::ShowMenu(const QPoint& pos) {
    QMenu menu(FList);
    menu.setObjectName(QStringLiteral("pmFileTypes"));
    const QModelIndex index = FList->indexAt(pos);
    if (index.isValid()) {
        // The clicked row replaces the selection, so the entry "Select" and the highlighted row
        // agree.
        FList->selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const TFileTypeRow& row = FModel->Row(index.row());
        // A category stands for all its members. The list is captured by value, so the action does
        // not depend on the row, which a reload may replace while the menu is open.
        const QStringList extensions = row.IsCategory ? row.Members : QStringList{row.Extension};
        menu.addAction(Tr("Select"), this,
                       Guarded([this, extensions] { emit SelectExtensionsRequested(extensions); }));
        menu.addAction(FActions.exportFileTypes);
    }
    // These two entries are offered on the empty area too, where no row was hit.
    menu.addAction(FGroupByCategory);
    menu.addAction(FActions.showFileTypes);
    // The position is relative to the viewport, not to the list with its header.
    menu.exec(FList->viewport()->mapToGlobal(pos));
}

void TFileTypesPanel::Export() {
    // Nothing is written without a result, while the action is disabled or while the document is
    // busy.
    if (!FDocument.Result() || !FActions.exportFileTypes->isEnabled() || !FDocument.Idle()) return;
    QWidget* window = FList->window();
    // The dialog can only open a folder that exists.
    QString folder = ExportFolder(FConfig);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    const QString proposed = QDir(folder).filePath(QStringLiteral("Plenova_FT_") +
                                                   ExportTimeStamp() + QStringLiteral(".csv"));
    const QString file = ChooseFileToSave(window, Tr("Export File Types to CSV file..."),
                                          QStringLiteral(".csv (*.csv)"), proposed);
    // An empty name means the dialog was cancelled. The overwrite question comes before the wait
    // cursor is set.
    if (file.isEmpty() || !MayOverwrite(window, file)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The export lists extensions, grouped on screen or not.
        TFileTypeView byExtension = FModel->View();
        byExtension.SetGroupByCategory(false, FIcons.Associations());
        ExportFileTypes(file.toStdU16String(), byExtension, FIcons.Associations(),
                        [](const QString& text) { return TrText(text); });
    } catch (const std::exception& e) {
        // Override cursors form a stack, so each path takes off the one set above, and does so
        // before its message appears.
        QApplication::restoreOverrideCursor();
        WriteLogLine(std::string("Export of the file types failed: ") + e.what());
        MessageDlg(window, QString::fromLocal8Bit(e.what()), TMsgDlgType::Error);
        return;
    }
    QApplication::restoreOverrideCursor();
    emit TypesNamed();
    MessageDlg(window, Tr("Export complete."), TMsgDlgType::Information);
}

// Shown or not, columns (the swatch's always 25 pixels), the order.
void TFileTypesPanel::ApplyState(const TWindowState& state, const TCommandLine& commandLine) {
    FActions.showFileTypes->setChecked(state.showfiletypes);
    // Set explicitly because setChecked emits toggled only when the state changes; an action
    // already in the right state would leave the list as it was.
    FList->setVisible(state.showfiletypes);
    ApplyHeaderColumns(FList->header(), state.typeColumns, kColumnWidths, Section);
    // After the stored widths, so that the swatch's fixed width replaces whatever was saved for
    // it.
    FList->header()->resizeSection(Section(kTypeSwatch), ScaledPixels(FList, kSwatchWidth));
    // A stored column wins over the command line and sorts descending, as SaveState keeps no
    // direction. From the command line, 0 sorts by description ascending, 1 by size and 2 by
    // allocated size, both descending; other numbers change nothing.
    if (state.typesSortColumn) {
        FModel->SetSort(static_cast<TFileTypeColumn>(*state.typesSortColumn), true);
    } else if (commandLine.Given("sortbyfiletypes")) {
        const int option = commandLine.Integer("sortbyfiletypes");
        if (option == 0) FModel->SetSort(kTypeDescription, false);
        if (option == 1) FModel->SetSort(kTypeSize, true);
        if (option == 2) FModel->SetSort(kTypeAllocated, true);
    }
    // If this changes the action, its toggled handler regroups the model at once; the sort set
    // above survives because the model regroups a copy of its view.
    FGroupByCategory->setChecked(state.typesByCategory);
    ShowSort();
}

void TFileTypesPanel::SaveState(TWindowState& state) const {
    ReadHeaderColumns(FList->header(), state.typeColumns, Section);
    state.showfiletypes = FActions.showFileTypes->isChecked();
    // The width is taken only while the list is on screen; otherwise the stored value stays. Since
    // a list in a hidden window does not count as visible, the state has to be saved before the
    // window is hidden.
    if (FList->isVisible()) state.stored.extWidth = FList->width();
    state.typesSortColumn = FModel->View().SortColumn();
    state.typesByCategory = FGroupByCategory->isChecked();
}

}  // namespace plenova
