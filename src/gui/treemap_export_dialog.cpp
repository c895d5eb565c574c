/*
 * Builds the export dialog from stored settings and hands back what was entered as optional
 * numbers and flags. The width and height live only in the two line edits: the constructor fills
 * them from the configuration, a preset overwrites them, and ImageWidth and ImageHeight parse them
 * anew at each call. Closing the dialog stores nothing by itself, so the caller runs SaveState
 * once it is accepted.
 */
#include "gui/treemap_export_dialog.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialog_buttons.h"
#include "gui/gui_text.h"

namespace plenova {

namespace {

constexpr std::string_view kSection = "frmExportTreemap";

// Blanks around the number are dropped, so " 1920 " gives 1920; empty text, "12.5" or a value too
// large for int gives nothing. Zero and negative numbers pass, so the caller has to check the
// range.
std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

const QStringList& TfrmExportTreemap::Presets() {
    static const QStringList presets = {"1024x768",  "1280x720",  "1680x1050", "1920x1080",
                                        "2560x1440", "3840x2160", "7680x4320"};
    return presets;
}

TfrmExportTreemap::TfrmExportTreemap(TConfiguration& config, const QString& freeSpaceCaption,
                                     bool freeSpace, QWidget* parent)
    : QDialog(parent), FConfig(config) {
    setObjectName(QStringLiteral("frmExportTreemap"));
    setWindowTitle(Tr("Save Treemap Image as .png file"));
    const TIniFile& ini = config.Ini();
    // The size is kept as text, so an entry that is no number comes back as it was typed.
    edWidth = new QLineEdit(
        QString::fromStdString(ini.ReadString(kSection, "edWidth_Text", "1920")), this);
    edWidth->setObjectName(QStringLiteral("edWidth"));
    edHeight = new QLineEdit(
        QString::fromStdString(ini.ReadString(kSection, "edHeight_Text", "1080")), this);
    edHeight->setObjectName(QStringLiteral("edHeight"));
    Button1 = new QPushButton(QStringLiteral("..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAccessibleName(Tr("Image sizes"));
    connect(Button1, &QPushButton::clicked, this, &TfrmExportTreemap::ShowPresetMenu);
    cbShadesofGray = new QCheckBox(Tr("Shades of Gray (single color)"), this);
    cbShadesofGray->setObjectName(QStringLiteral("cbShadesofGray"));
    cbShadesofGray->setChecked(ini.ReadBool(kSection, "cbShadesofGray_Checked", false));
    cbShowFreeSpace = new QCheckBox(freeSpaceCaption, this);
    cbShowFreeSpace->setObjectName(QStringLiteral("cbShowFreeSpace"));
    cbShowFreeSpace->setChecked(freeSpace);

    auto* size = new QHBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(Tr("Width:"), edWidth);
    form->addRow(Tr("Height:"), edHeight);
    size->addLayout(form, 1);
    size->addWidget(Button1, 0, Qt::AlignBottom);
    const TDialogButtons buttons = NewDialogButtons(this, Tr("Save"), "btnSave");
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(size);
    layout->addWidget(cbShadesofGray);
    layout->addWidget(cbShowFreeSpace);
    layout->addWidget(buttons.box);
}

void TfrmExportTreemap::ShowPresetMenu() {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("pmSizes"));
    for (const QString& preset : Presets())
        menu.addAction(preset, this, [this, preset] { ApplyPreset(preset); });
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(QCursor::pos());
}

void TfrmExportTreemap::ApplyPreset(QString caption) {
    caption.remove(u'&');
    // "1920x1080" has its x at 4: left(4) is "1920" and mid(5) is "1080". Without an x both fields
    // stay as they are.
    const qsizetype x = caption.indexOf(u'x');
    if (x < 0) return;
    // Each half is judged alone: "1280x" sets the width to 1280 and leaves the height.
    if (const auto width = WholeNumber(caption.left(x))) edWidth->setText(QString::number(*width));
    if (const auto height = WholeNumber(caption.mid(x + 1)))
        edHeight->setText(QString::number(*height));
}

std::optional<int> TfrmExportTreemap::ImageWidth() const {
    return WholeNumber(edWidth->text());
}

std::optional<int> TfrmExportTreemap::ImageHeight() const {
    return WholeNumber(edHeight->text());
}

bool TfrmExportTreemap::Gray() const {
    return cbShadesofGray->isChecked();
}

bool TfrmExportTreemap::ShowFreeSpace() const {
    return cbShowFreeSpace->isChecked();
}

void TfrmExportTreemap::SaveState() {
    TIniFile& ini = FConfig.Ini();
    // The keys must match those the constructor reads, or the entries are lost at the next
    // opening.
    ini.Write(kSection, "edWidth_Text", edWidth->text().toStdString());
    ini.Write(kSection, "edHeight_Text", edHeight->text().toStdString());
    ini.WriteBool(kSection, "cbShadesofGray_Checked", cbShadesofGray->isChecked());
}

}  // namespace plenova
