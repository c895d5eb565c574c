/*
 * Compares the shown result with a file the user picks and reports the outcome. Compare only hands
 * the file to the document; the answer comes back through the Compared signal to OnCompared, which
 * shows either the error or the SummaryText. FAsked links the two, telling a comparison just asked
 * for from one that followed a later scan. The enabled states are worked out afresh from the
 * document whenever its mode or content changes.
 */
#include "gui/compare_command.h"

#include <QAction>
#include <QDate>
#include <QFileInfo>

#include "engine/date_time.h"
#include "engine/diagnostic_log.h"
#include "engine/file_name_encoding.h"
#include "gui/file_dialogs.h"
#include "gui/guarded.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "gui/top_panel.h"

namespace plenova {

TCompareCommand::TCompareCommand(TResultDocument& document, TTopPanel& top,
                                 const TSizeFormat& format, QWidget& window)
    : QObject(&window),
      FDocument(document),
      FTop(top),
      FFormat(format),
      FWindow(window),
      FCompare(new QAction(Tr("Compare with..."), this)),
      FStop(new QAction(Tr("Stop comparing"), this)),
      FColour(new QAction(Tr("Colour Treemap by Change"), this)) {
    FCompare->setObjectName(QStringLiteral("actCompareWith"));
    FStop->setObjectName(QStringLiteral("actStopComparing"));
    FColour->setObjectName(QStringLiteral("actTreemapChangeColours"));
    FColour->setCheckable(true);
    FColour->setChecked(true);
    connect(FCompare, &QAction::triggered, this, Guarded([this] { Compare(); }));
    connect(FStop, &QAction::triggered, this, Guarded([this] { FDocument.StopComparing(); }));
    connect(&FDocument, &TResultDocument::Compared, this,
            Guarded([this](const QString& error) { OnCompared(error); }));
    connect(&FDocument, &TResultDocument::ModeChanged, this, [this] { UpdateActions(); });
    connect(&FDocument, &TResultDocument::Changed, this, [this] { UpdateActions(); });
    // No signal has come yet, so the first states are set by hand.
    UpdateActions();
}

void TCompareCommand::UpdateActions() {
    const bool idle = FDocument.Idle() && FDocument.Result();
    FCompare->setEnabled(idle);
    FStop->setEnabled(idle && FDocument.Comparison());
    // Colouring needs a comparison but not an idle document, so it stays available while the
    // window is busy.
    FColour->setEnabled(FDocument.Comparison() != nullptr);
}

void TCompareCommand::Compare() {
    if (!FCompare->isEnabled()) return;
    const QString filter = ResultFileFilter() + QStringLiteral(";;") + Tr("MFT Dump") +
                           QStringLiteral(" (*.mft *.MFT)");
    const QString file =
        ChooseFileToOpen(&FWindow, Tr("Compare with an earlier scan"), QString(), filter);
    // An empty name means the dialog was cancelled; a comparison already shown stays.
    if (file.isEmpty()) return;
    WriteLogLine("Compare with " + file.toStdString());
    // Set before the call below, so that OnCompared finds it however soon the answer comes.
    FAsked = file;
    FDocument.Compare(Utf16ToBytes(file.toStdU16String()));
}

void TCompareCommand::OnCompared(const QString& error) {
    UpdateActions();
    // Taken and emptied in one step, before a message box can open: the next answer, if it belongs
    // to a later scan, must not pass for one the user asked for.
    const QString asked = std::exchange(FAsked, QString());
    if (!error.isEmpty()) {
        WriteLogLine("Comparison failed: " + error.toStdString());
        // Only a comparison the user asked for just now says why at once; a
        // later scan's is said in the status line.
        if (!asked.isEmpty())
            MessageDlg(&FWindow, Tr("Error") + QStringLiteral(": ") + error, TMsgDlgType::Error);
        else
            FTop.SetStatus(Tr("No comparison: %1").arg(error));
        return;
    }
    if (const TTreeComparison* comparison = FDocument.Comparison())
        FTop.SetStatus(SummaryText(*comparison, FFormat));
}

QString TCompareCommand::SummaryText(const TTreeComparison& comparison, const TSizeFormat& format) {
    QString since = ToQString(comparison.Baseline);
    // Without a date the baseline's own text stands in the sentence.
    if (comparison.BaselineDate > 0) {
        const TDateTime local = UtcToLocalDateTime(comparison.BaselineDate);
        // Day 0 of a TDateTime is 30 December 1899 and its fraction is the time of day, which the
        // cast drops: 45292.75 becomes 45292 days, 1 January 2024.
        const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(local));
        since = format.locale.toString(date, QLocale::ShortFormat);
    }
    QString text = Tr("%1 since %2 (%3 new, %4 removed files)")
                       .arg(SignedSizeText(comparison.TotalChange(), format), since,
                            CountText(double(comparison.NewFiles), format.locale),
                            CountText(double(comparison.RemovedFiles), format.locale));
    if (!comparison.Unmatched.empty())
        text += QStringLiteral("  ") +
                Tr("(%1 sources not in the baseline)").arg(comparison.Unmatched.size());
    return text;
}

}  // namespace plenova
