// The interface's one translation step: every text the window shows passes
// QCoreApplication::translate (Tr), and this translator answers it from the
// chosen language's message catalogue; English needs none.
#pragma once

#include <QTranslator>
#include <memory>
#include <string>

#include "app/message_catalogue.h"

namespace plenova {

class TCatalogueTranslator : public QTranslator {
  public:
    explicit TCatalogueTranslator(TMessageCatalogue catalogue, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText,
                      const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return FCatalogue.Size() == 0; }

  private:
    TMessageCatalogue FCatalogue;
};

// The language the window starts in: the stored code when it has a
// catalogue (or is "en"), else the environment's default; its catalogue
// installed in the application. Every step is logged; a missing or damaged
// catalogue leaves English. Returns the code in use.
std::string InstallInterfaceLanguage(const std::string& storedCode, const std::string& executable);

}  // namespace plenova
