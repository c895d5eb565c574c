// The Language dialog: "English (en)" (built in) first, then every
// catalogue beside the program as "German (de)", or "(xx)" for a code the
// language table does not name, sorted; the current language selected.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;

namespace plenova {

class TfrmSelectLanguage : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSelectLanguage(QWidget* parent);

    // Fills the list from the catalogue codes and selects languageCode.
    void SetupLanguages(const std::string& languageCode, const std::vector<std::string>& codes);
    // The code of the chosen item.
    std::string SelectedLanguageCode() const;

  private:
    QComboBox* FList;
    std::vector<std::string> FCodes;  // per item
};

// "German (de)", "(xx)" for a code the table does not name.
QString LanguageItemText(const std::string& code);

}  // namespace plenova
