// The interface's one translation step: every text the window shows passes
// QCoreApplication::translate (Tr), and this translator answers it from the
// chosen language's message catalogue; English needs none. Qt's own texts
// (the buttons of its dialogs) come from Qt's catalogue of the same code.
#pragma once

#include <QHash>
#include <QTranslator>
#include <string>

#include "app/message_catalogue.h"

namespace plenova {

class TCatalogueTranslator : public QTranslator {
    Q_OBJECT
  public:
    explicit TCatalogueTranslator(TMessageCatalogue catalogue, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return FCatalogue.Size() == 0; }

    // The English text shown as translated, or a null string when this
    // catalogue does not have it.
    QString EnglishOf(const QString& translated) const;

  private:
    TMessageCatalogue FCatalogue;
    void IndexEnglish() const;

    // translation -> English (the shortest of those sharing one translation)
    mutable QHash<QString, QString> FEnglish;
    mutable bool FIndexed = false;
};

// The language the window starts in: the stored code when it has a
// catalogue (or is "en"), else the environment's default; its catalogue
// installed in the application. Every step is logged; a missing or damaged
// catalogue leaves English. Returns the code in use.
std::string InstallInterfaceLanguage(const std::string& storedCode, const std::string& executable);

// The user's choice: the catalogue of code in place of the one installed
// ("en": none). Returns the code now in use: English when code has no
// usable catalogue.
std::string SwitchInterfaceLanguage(const std::string& code, const std::string& executable);

// The code of the language the interface speaks ("en" until one is installed).
std::string CurrentInterfaceLanguage();
// Whether the user chose it in this run (else it is stored as it was read:
// a start that follows the environment keeps following it).
bool InterfaceLanguageChosen();

// The English text of a text the interface shows in its current language;
// the text itself while that is English or when the catalogue does not
// know it (a name, a number, a text composed of parts).
QString EnglishOfShown(const QString& shown);

}  // namespace plenova
