/*
 * Shows a combo box of languages and gives back the code of the chosen one. SetupLanguages fills
 * FList and FCodes in step, so an item's index in the box is also the index of its code, and
 * SelectedLanguageCode relies on that. It has to be called before the dialog is shown, since the
 * constructor leaves the list empty.
 */
#include "gui/language_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/language_names.h"
#include "gui/dialog_buttons.h"
#include "gui/gui_text.h"

namespace plenova {

QString LanguageItemText(const std::string& code) {
    const std::string name = LanguageName(code);
    const QString bracketed = u'(' + QString::fromStdString(code) + u')';
    return name.empty() ? bracketed : QString::fromStdString(name) + u' ' + bracketed;
}

TfrmSelectLanguage::TfrmSelectLanguage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectLanguage"));
    setWindowTitle(Tr("Language"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(Tr("Language"), this);
    label->setObjectName(QStringLiteral("lblLanguage"));
    FList = new QComboBox(this);
    FList->setObjectName(QStringLiteral("cbLanguage"));
    FList->setAccessibleName(Tr("Language"));
    FList->setMinimumContentsLength(24);
    label->setBuddy(FList);
    row->addWidget(label);
    row->addWidget(FList, 1);
    layout->addLayout(row);
    const TDialogButtons buttons = NewDialogButtons(this, Tr("OK"), "btnOK");
    connect(buttons.accept, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons.box);
}

void TfrmSelectLanguage::SetupLanguages(const std::string& languageCode,
                                        const std::vector<std::string>& codes) {
    // English is built in, whatever catalogues there are; the others by
    // their names, as the user reads them.
    std::vector<std::pair<QString, std::string>> items;
    // A catalogue for "en" is passed over, as the entry added below would otherwise appear twice.
    for (const std::string& code : codes)
        if (code != "en") items.emplace_back(LanguageItemText(code), code);
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    // Inserted after the sort, so English keeps index 0 whatever the other names are.
    items.insert(items.begin(), {LanguageItemText("en"), "en"});
    FList->clear();
    FCodes.clear();
    int selected = 0;
    for (const auto& [text, code] : items) {
        // The count before adding is the index the item is about to get: with two items in the
        // box, the third gets 2. A code that matches nothing leaves 0, English.
        if (code == languageCode) selected = FList->count();
        FList->addItem(text);
        FCodes.push_back(code);
    }
    FList->setCurrentIndex(selected);
}

std::string TfrmSelectLanguage::SelectedLanguageCode() const {
    const int index = FList->currentIndex();
    // An empty box has the index -1, which falls back to English.
    return index >= 0 && size_t(index) < FCodes.size() ? FCodes[size_t(index)] : "en";
}

}  // namespace plenova
