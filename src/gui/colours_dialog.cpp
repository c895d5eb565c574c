/*
 * Builds the colour dialog and keeps its edits in FColours, a copy that callers fetch through
 * Colours(). The palette list's current row decides which entry the picker boxes load and change,
 * and the list and the extension fields select each other. Palette edits go straight into the
 * copy, whereas the radio buttons and extension texts stay in their widgets until Colours() reads
 * them. The theme is applied while the dialog is open and put back by done() unless the dialog was
 * accepted.
 */
#include "gui/colours_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/colours.h"
#include "gui/dialog_buttons.h"
#include "gui/gui_text.h"
#include "gui/theme.h"
#include "views/hls_colour.h"

namespace plenova {

namespace {

constexpr int kHlsMax = 240;

QIcon Swatch(uint32_t bgr) {
    QPixmap pixmap(24, 16);
    pixmap.fill(FromBgr(bgr));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel pen draws the rectangle one pixel wider and higher than its size, so 24 x 16 is
    // reduced to 23 x 15 to keep the right and bottom edges inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.end();
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Selected);  // the colour itself, not tinted
    return icon;
}

QSpinBox* NewHlsBox(QWidget* parent, const char* name, const QString& accessible) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(accessible);
    box->setRange(0, kHlsMax);
    return box;
}

}  // namespace

TfrmColors::TfrmColors(const TTreemapColours& colours, int theme, bool classic, QWidget* parent)
    : QDialog(parent), FColours(colours), FThemeBefore(theme), FClassic(classic) {
    setObjectName(QStringLiteral("frmColors"));
    setWindowTitle(Tr("Colors"));

    auto* colorBy = new QGroupBox(Tr("Color By:"), this);
    colorBy->setObjectName(QStringLiteral("gbColorBy"));
    rbSize = new QRadioButton(Tr("Size"), colorBy);
    rbSize->setObjectName(QStringLiteral("rbColorBySize"));
    rbExtension = new QRadioButton(Tr("Extension"), colorBy);
    rbExtension->setObjectName(QStringLiteral("rbColorByExtension"));
    (FColours.bColorBySize ? rbSize : rbExtension)->setChecked(true);
    auto* colorByLayout = new QHBoxLayout(colorBy);
    colorByLayout->addWidget(rbSize);
    colorByLayout->addWidget(rbExtension);
    colorByLayout->addStretch(1);
    // Connected after the initial check, because the handler uses the extension fields and
    // CreateExtensions has not made them yet; UpdateExtensionFields below applies the starting
    // state.
    connect(rbExtension, &QRadioButton::toggled, this, [this] { UpdateExtensionFields(); });

    cbUITheme = new QComboBox(this);
    cbUITheme->setObjectName(QStringLiteral("cbUITheme"));
    cbUITheme->addItems({Tr("Auto"), Tr("Light"), Tr("Dark")});
    // A theme outside 0-2 shows as Auto. The index is set before the connection, so opening the
    // dialog previews nothing.
    cbUITheme->setCurrentIndex(theme >= 0 && theme <= 2 ? theme : 0);
    connect(cbUITheme, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { PreviewTheme(); });
    auto* themeLabel = new QLabel(Tr("UI Theme:"), this);
    themeLabel->setBuddy(cbUITheme);

    auto* columns = new QHBoxLayout;
    columns->addWidget(CreatePalette());
    columns->addWidget(CreateExtensions(), 1);
    auto* themeRow = new QHBoxLayout;
    themeRow->addWidget(themeLabel);
    themeRow->addWidget(cbUITheme);
    themeRow->addStretch(1);
    const TDialogButtons buttons = NewDialogButtons(this, Tr("OK"), "btnOK");
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(colorBy);
    layout->addLayout(columns, 1);
    layout->addLayout(themeRow);
    layout->addWidget(buttons.box);
    UpdateExtensionFields();
    // Comes last: selecting a row runs the handler that uses the picker boxes and the extension
    // fields.
    SelectColour(0);
}

QWidget* TfrmColors::CreatePalette() {
    auto* box = new QGroupBox(Tr("Colors"), this);
    lbColors = new QListWidget(box);
    lbColors->setObjectName(QStringLiteral("lbColors"));
    lbColors->setAccessibleName(Tr("Colors"));
    for (size_t i = 0; i < kPaletteSize; ++i)
        lbColors->addItem(new QListWidgetItem(QString::number(i + 1)));
    // No row is current yet, so this sets the icons without calling ShowColour, whose picker boxes
    // are made further down.
    SetPalette(FColours.tm_pallete);
    connect(lbColors, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        ShowColour(row);
        // The colour's extension field, when it can take the focus.
        QLineEdit* field = edExtensions[size_t(row)];
        // The last colour's field is hidden, and all are disabled while colouring by size; the
        // focus then stays in the list. Focusing a field reaches eventFilter, which finds the row
        // already current.
        if (field->isVisible() && field->isEnabled()) field->setFocus();
    });
    seHue = NewHlsBox(box, "seHue", Tr("Hue"));
    seSat = NewHlsBox(box, "seSat", Tr("Saturation"));
    seLum = NewHlsBox(box, "seLum", Tr("Luminance"));
    for (QSpinBox* spin : {seHue, seSat, seLum})
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this] { PickerChanged(); });
    lblSample = new QLabel(box);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setMinimumSize(48, 24);
    lblSample->setAutoFillBackground(true);
    auto* defaults = new QPushButton(Tr("Default"), box);
    defaults->setObjectName(QStringLiteral("btnDefaultColors"));
    connect(defaults, &QPushButton::clicked, this, [this] { SetPalette(DefaultPalette()); });
    auto* colorBlind = new QPushButton(Tr("Color Blind"), box);
    colorBlind->setObjectName(QStringLiteral("btnColorBlind"));
    connect(colorBlind, &QPushButton::clicked, this, [this] { SetPalette(ColorBlindPalette()); });

    auto* picker = new QFormLayout;
    picker->addRow(Tr("Hue:"), seHue);
    picker->addRow(Tr("Sat:"), seSat);
    picker->addRow(Tr("Lum:"), seLum);
    picker->addRow(lblSample);
    auto* presets = new QHBoxLayout;
    presets->addWidget(defaults);
    presets->addWidget(colorBlind);
    auto* layout = new QGridLayout(box);
    layout->addWidget(lbColors, 0, 0);
    layout->addLayout(picker, 0, 1);
    layout->addLayout(presets, 1, 0, 1, 2);
    return box;
}

QWidget* TfrmColors::CreateExtensions() {
    auto* box = new QGroupBox(Tr("File Extension(s):"), this);
    box->setObjectName(QStringLiteral("gbExtensions"));
    auto* layout = new QFormLayout(box);
    // Field i belongs to palette entry i. The last one is made too, so loops over the array need
    // no null check.
    for (size_t i = 0; i < kPaletteSize; ++i) {
        auto* field = new QLineEdit(QString::fromStdU16String(FColours.tm_fileextensions[i]), box);
        field->setObjectName(QStringLiteral("edExt%1").arg(i + 1));
        field->setAccessibleName(WithoutColon(Tr("File Extension(s):")) +
                                 QStringLiteral(" %1").arg(i + 1));
        field->installEventFilter(this);
        field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 40);
        edExtensions[i] = field;
        if (i + 1 < kPaletteSize)
            layout->addRow(QString::number(i + 1), field);
        else
            field->hide();  // the colour of everything else has no list
    }
    btnDefaultExtensions = new QPushButton(Tr("Default"), box);
    btnDefaultExtensions->setObjectName(QStringLiteral("btnDefaultExtensions"));
    connect(btnDefaultExtensions, &QPushButton::clicked, this, [this] {
        const TTM_FILEEXTENSIONS defaults = DefaultExtensionLists();
        for (size_t i = 0; i + 1 < kPaletteSize; ++i)
            edExtensions[i]->setText(QString::fromStdU16String(defaults[i]));
    });
    layout->addRow(btnDefaultExtensions);
    return box;
}

// Entering an extension field selects its colour.
bool TfrmColors::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        for (size_t i = 0; i < kPaletteSize; ++i)
            if (watched == edExtensions[i] && lbColors->currentRow() != int(i)) {
                // With its signals blocked the list does not run the row handler, which would set
                // the focus again from inside this focus event; ShowColour is therefore called
                // directly.
                const QSignalBlocker quiet(lbColors);
                lbColors->setCurrentRow(int(i));
                ShowColour(int(i));
            }
    return QDialog::eventFilter(watched, event);
}

// Colouring by size disables the lists but keeps their texts, and Colours() still returns them.
void TfrmColors::UpdateExtensionFields() {
    const bool byExtension = rbExtension->isChecked();
    for (QLineEdit* field : edExtensions)
        field->setEnabled(byExtension);
    btnDefaultExtensions->setEnabled(byExtension);
}

void TfrmColors::SetPalette(const TTM_PALLETE& palette) {
    FColours.tm_pallete = palette;
    for (size_t i = 0; i < kPaletteSize; ++i)
        lbColors->item(int(i))->setIcon(Swatch(palette[i]));
    if (lbColors->currentRow() >= 0) ShowColour(lbColors->currentRow());
}

int TfrmColors::SelectedColour() const {
    return lbColors->currentRow();
}

void TfrmColors::SelectColour(int index) {
    // With thirteen colours, 20 becomes 12 and -1 becomes 0.
    lbColors->setCurrentRow(std::clamp(index, 0, int(kPaletteSize) - 1));
    // The row signal is not sent when the row was current already, so the picker is loaded here in
    // any case.
    ShowColour(lbColors->currentRow());
}

void TfrmColors::ShowColour(int index) {
    const uint32_t colour = FColours.tm_pallete[size_t(index)];
    const THls hls = ColorRGBToHLS(colour);
    // Each setValue that changes a box calls PickerChanged. Without the flag, the new hue would be
    // combined with the previous colour's saturation and luminance and written into the palette;
    // with it, selecting an entry leaves its exact value alone, free of rounding through HLS.
    FLoadingPicker = true;
    seHue->setValue(hls.Hue);
    seSat->setValue(hls.Saturation);
    seLum->setValue(hls.Luminance);
    FLoadingPicker = false;
    ShowSample(colour);
}

void TfrmColors::ShowSample(uint32_t colour) {
    QPalette sample = lblSample->palette();
    sample.setColor(QPalette::Window, FromBgr(colour));
    lblSample->setPalette(sample);
}

void TfrmColors::PickerChanged() {
    if (FLoadingPicker) return;
    const int index = lbColors->currentRow();
    if (index < 0) return;
    // Luminance comes before saturation here, unlike in the picker's rows. The boxes are not
    // reloaded from the result, so a hue stays put while the saturation is 0 and the colour is a
    // grey that carries none.
    const uint32_t colour = ColorHLSToRGB({seHue->value(), seLum->value(), seSat->value()});
    FColours.tm_pallete[size_t(index)] = colour;
    lbColors->item(index)->setIcon(Swatch(colour));
    ShowSample(colour);
}

void TfrmColors::PreviewTheme() {
    SetupPlenovaTheme(Theme(), FClassic);
}

// QDialog's accept() and reject() both end in this function, so leaving with Escape restores the
// theme as well.
void TfrmColors::done(int result) {
    // A theme only looked at goes back to the one in use.
    if (result != Accepted && Theme() != FThemeBefore) SetupPlenovaTheme(FThemeBefore, FClassic);
    QDialog::done(result);
}

TTreemapColours TfrmColors::Colours() const {
    TTreemapColours colours = FColours;
    colours.bColorBySize = rbSize->isChecked();
    for (size_t i = 0; i < kPaletteSize; ++i)
        colours.tm_fileextensions[i] = edExtensions[i]->text().toStdU16String();
    colours.tm_fileextensions[kOtherColour].clear();
    // Has to follow the loop, so that it works from the edited lists and not from those the dialog
    // was opened with.
    colours.BuildFixedExtensionColors();
    return colours;
}

// The position in cbUITheme is the theme's number, so Auto, Light and Dark must stay at 0, 1 and
// 2.
int TfrmColors::Theme() const {
    return cbUITheme->currentIndex();
}

}  // namespace plenova
