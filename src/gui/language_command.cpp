/*
 * Lets the user pick the interface language and changes it while the window stays open. Open fills
 * the dialog and passes an accepted code to Choose, which runs TranslateMainWindow with a callback
 * that makes the switch and then saves the settings. The order inside TranslateMainWindow matters,
 * as its later steps build their texts from the language then in force.
 */
#include "gui/language_command.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>

#include "app/elevation.h"
#include "app/language.h"
#include "app/language_names.h"
#include "engine/diagnostic_log.h"
#include "gui/catalogue_translator.h"
#include "gui/file_types_panel.h"
#include "gui/file_view_panel.h"
#include "gui/folder_tree_panel.h"
#include "gui/gui_text.h"
#include "gui/interface_retranslation.h"
#include "gui/language_dialog.h"
#include "gui/main_window.h"
#include "gui/scan_requests.h"
#include "gui/target_list.h"
#include "gui/tree_page.h"
#include "gui/treemap_panel.h"

namespace plenova {

namespace {

// Column headers ask their models again.
void RefreshHeaders(QWidget& window) {
    for (QHeaderView* header : window.findChildren<QHeaderView*>()) {
        QAbstractItemModel* model = header->model();
        if (!model) continue;
        const int count =
            header->orientation() == Qt::Horizontal ? model->columnCount() : model->rowCount();
        // The section range is inclusive: 5 columns are announced as 0 to 4. An empty model is
        // passed over, since it would give 0 to -1.
        if (count > 0) emit model->headerDataChanged(header->orientation(), 0, count - 1);
    }
}

}  // namespace

void TranslateMainWindow(TfrmPlenovaMain& window, const std::function<void()>& switchLanguage) {
    // Stays first, because it is the step that receives the switching callback; the refreshes
    // below would otherwise fetch texts in the old language.
    RetranslateWidgetTexts(window, switchLanguage);
    RefreshHeaders(window);
    window.TreeViewPage().Types().Retranslate();
    window.RefreshViews();
    window.Targets().Retranslate();
    window.Requests().UpdateDriveLabels();
    window.Requests().RetranslateStatus();
    window.TreePanel().UpdateSelectionTotals();
    // What widgets compose of parts they compose again now, not later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // These commands are found because each has the window as its QObject parent. Their captions
    // join a translated word to a language code and name, so they are composed afresh.
    for (TLanguageCommand* command : window.findChildren<TLanguageCommand*>())
        command->UpdateCaption();
    window.TreemapPanel().RedrawLabels();
}

TLanguageCommand::TLanguageCommand(TfrmPlenovaMain& window, std::string executable)
    : QObject(&window),
      FWindow(window),
      FExecutable(std::move(executable)),
      FAction(new QAction(this)) {
    FAction->setObjectName(QStringLiteral("actLanguage"));
    UpdateCaption();
    connect(FAction, &QAction::triggered, this, &TLanguageCommand::Open);
}

// "Language... (de German)"; the code alone when the table has no name.
void TLanguageCommand::UpdateCaption() {
    const std::string code = CurrentInterfaceLanguage();
    // Without a name the join leaves a trailing space, as in "xx ", which trimmed removes.
    const QString named = QString::fromStdString(code + ' ' + LanguageName(code)).trimmed();
    FAction->setText(Tr("Language") + QStringLiteral("... (") + named + u')');
}

void TLanguageCommand::Open() {
    TfrmSelectLanguage dialog(&FWindow);
    dialog.SetupLanguages(CurrentInterfaceLanguage(), CatalogueCodes(LocaleFolder(FExecutable)));
    if (dialog.exec() == QDialog::Accepted) Choose(dialog.SelectedLanguageCode());
}

void TLanguageCommand::Choose(const std::string& code) {
    WriteLogLine("Language chosen: " + code);
    std::string now;
    TranslateMainWindow(FWindow, [&] { now = SwitchInterfaceLanguage(code, FExecutable); });
    // Stored as what the interface speaks now: a catalogue that failed to
    // load leaves English, and English is what the next start shows.
    FWindow.SaveSettings();
}

}  // namespace plenova
