// "Save Treemap Image as .png file": the image's width and height (typed or
// from a menu of common sizes), shades of gray, free space. The size and the
// gray choice are kept in the configuration; free space starts from the
// window's option each time.
#pragma once

#include <QDialog>
#include <optional>

#include "app/configuration.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace plenova {

class TfrmExportTreemap : public QDialog {
    Q_OBJECT
  public:
    TfrmExportTreemap(TConfiguration& config, const QString& freeSpaceCaption, bool freeSpace,
                      QWidget* parent = nullptr);

    // A preset's caption ("1920x1080", an "&" ignored): the parts that are
    // numbers go into the fields.
    void ApplyPreset(QString caption);
    static const QStringList& Presets();

    // The typed size, or nothing when a field is not a whole number.
    std::optional<int> ImageWidth() const;
    std::optional<int> ImageHeight() const;
    bool Gray() const;
    bool ShowFreeSpace() const;
    // Keeps width, height and gray for the next time.
    void SaveState();

  private:
    void ShowPresetMenu();

    TConfiguration& FConfig;
    QLineEdit *edWidth = nullptr, *edHeight = nullptr;
    QCheckBox *cbShadesofGray = nullptr, *cbShowFreeSpace = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace plenova
