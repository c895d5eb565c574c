/*
 * Lets the user enter include and exclude filters for the scan results and hands them to the
 * document, which filters again. The panel's visibility follows a checkable action, and that
 * action's state also decides whether the entered texts count. The button and the Enter key in
 * either box trigger one shared apply action, which ends in Apply. Texts, histories and choices
 * are exchanged with the saved window state without applying a filter.
 */
#include "gui/filter_panel.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "engine/diagnostic_log.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/history_combo.h"

namespace plenova {

TFilterPanel::TFilterPanel(TResultDocument& document, const TWindowActions& actions,
                           QWidget* parent)
    : QWidget(parent), FDocument(document), FActions(actions) {
    setObjectName(QStringLiteral("panFilter"));
    Build();
    Connect();
    // Starts hidden; the toggled action or ApplyState brings it up.
    hide();
}

void TFilterPanel::Build() {
    auto* includeLabel = new QLabel(Tr("Include Filter:"), this);
    FInclude = new THistoryCombo(QStringLiteral("cbFilterInclude"), Tr("Include Filter"), this);
    includeLabel->setBuddy(FInclude);
    auto* excludeLabel = new QLabel(Tr("Exclude Filter:"), this);
    FExclude = new THistoryCombo(QStringLiteral("cbFilterExclude"), Tr("Exclude Filter"), this);
    excludeLabel->setBuddy(FExclude);
    FMatchName = new QRadioButton(Tr("Match file name only"), this);
    FMatchName->setObjectName(QStringLiteral("rbMatchFilenameFilter"));
    FMatchPath = new QRadioButton(Tr("Match entire path"), this);
    FMatchPath->setObjectName(QStringLiteral("rbMatchPathFilter"));
    FMatchPath->setChecked(true);
    FClear = new QPushButton(Tr("Clear"), this);
    FClear->setObjectName(QStringLiteral("btnClearFilter"));
    FClear->setAccessibleName(Tr("Clear filters"));
    FApply = new QPushButton(Tr("Apply Filter"), this);
    FApply->setObjectName(QStringLiteral("btnApplyFilter"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 2, 0, 2);
    grid->addWidget(includeLabel, 0, 0);
    grid->addWidget(FInclude, 0, 1);
    grid->addWidget(FMatchName, 0, 2);
    grid->addWidget(FClear, 0, 3);
    grid->addWidget(excludeLabel, 1, 0);
    grid->addWidget(FExclude, 1, 1);
    grid->addWidget(FMatchPath, 1, 2);
    grid->addWidget(FApply, 1, 3);
    grid->setColumnStretch(1, 1);
}

void TFilterPanel::Connect() {
    // Hiding the panel does not filter by itself. The marks of the last filter stay until the next
    // Apply, which then gets empty texts.
    connect(FActions.filterScanResults, &QAction::toggled, this, [this](bool on) {
        setVisible(on);
        if (on) FInclude->setFocus();
    });
    QAction* apply = FActions.applyFilter;
    connect(apply, &QAction::triggered, this, Guarded([this] { Apply(); }));
    // The button goes through the action instead of calling Apply, as do the boxes below, so
    // disabling the action blocks every one of these routes.
    connect(FApply, &QPushButton::clicked, apply, &QAction::trigger);
    for (THistoryCombo* box : {FInclude, FExclude}) {
        connect(box->lineEdit(), &QLineEdit::returnPressed, apply, &QAction::trigger);
        connect(box, &THistoryCombo::HistoryChanged, this, &TFilterPanel::HistoryChanged);
    }
    // Only empties the boxes; the results keep their filter until it is applied again.
    connect(FClear, &QPushButton::clicked, this, [this] {
        FInclude->SetText({});
        FExclude->SetText({});
        FInclude->setFocus();
    });
    connect(&FDocument, &TResultDocument::ModeChanged, this,
            [this](TWindowMode mode) { FApply->setEnabled(mode != TWindowMode::Filtering); });
}

bool TFilterPanel::MatchPath() const {
    return FMatchPath->isChecked();
}

// The match mode is passed on even with empty texts, so the settings are complete in both cases.
TFilterSettings TFilterPanel::Filters() const {
    // A hidden panel applies nothing: Apply then clears every mark.
    if (!FActions.filterScanResults->isChecked()) return {{}, {}, MatchPath()};
    return {FInclude->Text().toStdU16String(), FExclude->Text().toStdU16String(), MatchPath()};
}

void TFilterPanel::Apply() {
    // Without a result there is nothing to filter, and outside the idle mode the document is busy;
    // in both cases the request is dropped, not queued.
    if (!FDocument.Result() || !FDocument.Idle()) return;
    for (THistoryCombo* box : {FInclude, FExclude})
        box->CommitText();
    WriteLogLine("Apply Filter");
    // A copy, so that the lazy loading set for this run does not change the options kept in FLoad.
    TTreeLoadOptions load = FLoad;
    load.Lazy = true;
    FDocument.Refilter(Filters(), load);
}

// Both lists are taken by value and moved on, so a caller that moves its own in pays for no copy.
void TFilterPanel::SetHistories(std::vector<std::string> include,
                                std::vector<std::string> exclude) {
    FInclude->SetHistory(std::move(include));
    FExclude->SetHistory(std::move(exclude));
}

std::vector<std::string> TFilterPanel::IncludeHistory() const {
    return FInclude->History();
}

std::vector<std::string> TFilterPanel::ExcludeHistory() const {
    return FExclude->History();
}

// Call it at any time: it sets the controls but starts no filtering, so the restored texts take
// effect with the next Apply.
void TFilterPanel::ApplyState(const TWindowState& state) {
    FInclude->SetText(QString::fromStdString(state.filterInclude));
    FExclude->SetText(QString::fromStdString(state.filterExclude));
    (state.matchPathFilter ? FMatchPath : FMatchName)->setChecked(true);
    FActions.filterScanResults->setChecked(state.filterscanresults);
    // The action emits toggled only when its state changes, so a value equal to the current one
    // would not reach the handler in Connect; the visibility is therefore set here as well.
    setVisible(state.filterscanresults);
}

// Saves the texts as typed, even with the panel switched off, where Filters would return empty
// ones. Entered filters thus survive a session in which they were hidden.
void TFilterPanel::SaveState(TWindowState& state) const {
    state.filterInclude = FInclude->Text().toStdString();
    state.filterExclude = FExclude->Text().toStdString();
    state.matchPathFilter = MatchPath();
    state.filterscanresults = FActions.filterScanResults->isChecked();
    state.includeHistory = IncludeHistory();
    state.excludeHistory = ExcludeHistory();
}

}  // namespace plenova
