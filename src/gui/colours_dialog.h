// "Colors": how treemap tiles are coloured (by the size ranking of their
// extension, or by twelve lists of extensions), the thirteen palette
// colours edited on the hue/saturation/luminance scale of 0-240, presets,
// and the window's theme (previewed at once, taken back by Cancel). The
// dialog edits a copy: Cancel changes nothing.
#pragma once

#include <QDialog>
#include <array>

#include "treemap/treemap_colours.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace plenova {

class TfrmColors : public QDialog {
    Q_OBJECT
  public:
    // theme: 0 Auto, 1 Light, 2 Dark; classic: the classic style is in use
    // (previews keep it).
    TfrmColors(const TTreemapColours& colours, int theme, bool classic, QWidget* parent = nullptr);

    // The edited colours (extension lists rebuilt) and theme.
    TTreemapColours Colours() const;
    int Theme() const;
    // The palette entry selected in the list (0-12).
    int SelectedColour() const;
    void SelectColour(int index);

  protected:
    void done(int result) override;

  private:
    QWidget* CreatePalette();
    QWidget* CreateExtensions();
    void ShowColour(int index);
    void ShowSample(uint32_t colour);
    void PickerChanged();
    void SetPalette(const TTM_PALLETE& palette);
    void UpdateExtensionFields();
    void PreviewTheme();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TTreemapColours FColours;
    const int FThemeBefore;
    const bool FClassic;
    bool FLoadingPicker = false;
    QRadioButton *rbSize = nullptr, *rbExtension = nullptr;
    QListWidget* lbColors = nullptr;
    QSpinBox *seHue = nullptr, *seSat = nullptr, *seLum = nullptr;
    QLabel* lblSample = nullptr;
    std::array<QLineEdit*, kPaletteSize> edExtensions{};
    QPushButton* btnDefaultExtensions = nullptr;
    QComboBox* cbUITheme = nullptr;
};

}  // namespace plenova
