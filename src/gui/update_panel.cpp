#include "gui/update_panel.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "engine/diagnostic_log.h"
#include "engine/local_time.h"
#include "gui/gradient_strip.h"
#include "gui/gui_text.h"
#include "gui/message_dialog.h"
#include "shell/item_launch.h"

#ifndef PLENOVA_VERSION
#define PLENOVA_VERSION "0"
#endif

namespace plenova {

namespace {

constexpr const char* kLastCheckKey = "LastUpdateCheck";
constexpr const char* kServerKey = "UpdateServer";

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

TUpdatePanel::TUpdatePanel(QWidget* window, TConfiguration& config, TUpdateCheckLimits limits)
    : QObject(window),
      FWindow(window),
      FConfig(config),
      FNetwork(new QThread(this)),
      FCheck(new TUpdateCheck(nullptr, limits)),
      FPanel(new TGradientStrip(window)),
      FText(new QLabel(FPanel)),
      FCheckOption(new QAction(Tr("Check for updates"), this)),
      FCheckNow(new QAction(Tr("Check for updates now"), this)) {
    FPanel->setObjectName(QStringLiteral("panUpdate"));
    // Set apart from the window's own controls by its gradient.
    FPanel->setFrameShape(QFrame::StyledPanel);
    FText->setObjectName(QStringLiteral("lblUpdate"));
    // The version comes from a server: never read as markup.
    FText->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(FPanel);
    layout->addWidget(FText, 1);
    QPushButton* view = NewButton(FPanel, "btnViewUpdate", Tr("View Update"));
    QPushButton* dismiss = NewButton(FPanel, "btnDismissUpdate", Tr("Dismiss"));
    layout->addWidget(view);
    layout->addWidget(dismiss);
    FPanel->hide();
    connect(view, &QPushButton::clicked, this, &TUpdatePanel::ViewUpdate);
    connect(dismiss, &QPushButton::clicked, FPanel, &QWidget::hide);

    FCheckOption->setObjectName(QStringLiteral("actCheckForUpdates"));
    FCheckOption->setCheckable(true);
    FCheckOption->setChecked(true);
    FCheckNow->setObjectName(QStringLiteral("actCheckForUpdatesNow"));
    // Toggling saves; it sends nothing.
    connect(FCheckOption, &QAction::triggered, this, &TUpdatePanel::OptionToggled);
    connect(FCheckNow, &QAction::triggered, this, [this] { CheckForUpdates(true, true); });
    qRegisterMetaType<TUpdateCheckResult>();
    FNetwork->setObjectName(QStringLiteral("updateCheck"));
    FCheck->moveToThread(FNetwork);
    connect(FNetwork, &QThread::finished, FCheck, &QObject::deleteLater);
    // Queued: the answer is read on the window's thread.
    connect(FCheck, &TUpdateCheck::Finished, this, &TUpdatePanel::Answered);
}

TUpdatePanel::~TUpdatePanel() {
    if (!FNetwork->isRunning()) {
        delete FCheck;
        return;
    }
    FNetwork->quit();  // the check goes with the thread's end
    FNetwork->wait();
}

QWidget* TUpdatePanel::Widget() const {
    return FPanel;
}

void TUpdatePanel::ApplyState(const TWindowState& state) {
    FCheckOption->setChecked(state.stored.checkForUpdates);
}

void TUpdatePanel::SaveState(TWindowState& state) const {
    state.stored.checkForUpdates = FCheckOption->isChecked();
}

void TUpdatePanel::CheckForUpdates(bool force, bool interactive) {
    if (!force && !FCheckOption->isChecked()) return;
    const int last = FConfig.Ini().ReadInteger(kMainSection, kLastCheckKey, 0);
    const int today = static_cast<int>(DayNumber(LocalNow()));
    if (!force && today == last) return;
    const std::string server = FConfig.Ini().ReadString(kMainSection, kServerKey, "");
    const std::string address = UpdateRequestAddress(server, PLENOVA_VERSION, last == 0);
    if (address.empty()) {
        WriteLogLine(server.empty() ? "Update check: no update server configured"
                                    : "Update check: not a web address: " + server);
        if (!interactive) return;
        MessageDlg(FWindow,
                   server.empty() ? Tr("No update server is configured.")
                                  : Tr("Error checking for updates:") + u' ' +
                                        Tr("the update server must be an http:// or https:// "
                                           "address."),
                   server.empty() ? TMsgDlgType::Information : TMsgDlgType::Error);
        emit CheckEnded();
        return;
    }
    SaveDay(today);
    WriteLogLine("Update check: " + address);
    if (!FNetwork->isRunning()) FNetwork->start();
    QMetaObject::invokeMethod(
        FCheck, [check = FCheck, address, interactive] { check->Start(address, interactive); },
        Qt::QueuedConnection);
}

void TUpdatePanel::SaveDay(int day) {
    FConfig.Ini().WriteInteger(kMainSection, kLastCheckKey, day);
    try {
        FConfig.Flush();
    } catch (const std::exception& e) {
        WriteLogLine(std::string("Update check: the day could not be saved: ") + e.what());
    }
}

void TUpdatePanel::Answered(const TUpdateCheckResult& result) {
    if (!result.error.empty()) {
        WriteLogLine("Update check failed: " + result.error);
        if (result.interactive)
            MessageDlg(
                FWindow,
                Tr("Error checking for updates:") + u' ' + QString::fromStdString(result.error),
                TMsgDlgType::Error);
    } else if (const auto offer = OfferedUpdate(result.answer, PLENOVA_VERSION)) {
        WriteLogLine("Update check: version " + offer->version + " is available");
        FInfoUrl = QString::fromStdString(offer->infoUrl);
        FText->setText(Tr("An update is available") + QStringLiteral(" (v") +
                       QString::fromStdString(offer->version) + QStringLiteral("). ") +
                       Tr("Click on the \"View Update\" button to learn more."));
        FPanel->show();
    } else {
        WriteLogLine("Update check: no update found");
        if (result.interactive)
            MessageDlg(FWindow, Tr("No update found."), TMsgDlgType::Information);
    }
    emit CheckEnded();
}

// The page opens in the desktop user's browser (as that user when this
// process runs as root for one), from an argument vector: no shell.
void TUpdatePanel::ViewUpdate() {
    if (FInfoUrl.isEmpty()) return;
    const std::string error =
        StartProgram({"xdg-open", FInfoUrl.toStdString()}, QDir::homePath().toStdString());
    if (!error.empty()) {
        WriteLogLine("View Update: " + error);
        MessageDlg(FWindow,
                   Tr("The page could not be opened:") + u' ' + QString::fromStdString(error),
                   TMsgDlgType::Error);
    }
}

}  // namespace plenova
