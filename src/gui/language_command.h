// "Language... (de German)": the Language dialog over the catalogues beside
// the program; OK switches the interface's language while the window stays
// open (TranslateMainWindow), then saves and flushes the choice.
#pragma once

#include <QObject>
#include <functional>
#include <string>

class QAction;

namespace plenova {

class TfrmPlenovaMain;

class TLanguageCommand : public QObject {
    Q_OBJECT
  public:
    // The catalogues are those beside executable (the program's own).
    TLanguageCommand(TfrmPlenovaMain& window, std::string executable);

    QAction* Action() const { return FAction; }  // actLanguage
    // What OK with code chosen does.
    void Choose(const std::string& code);

    // "Language... (de German)" for the language now in use.
    void UpdateCaption();

  private:
    void Open();

    TfrmPlenovaMain& FWindow;
    const std::string FExecutable;
    QAction* FAction;
};

// Every text of the window in the language switchLanguage puts in place:
// the captions, hints and items (traced back to their English), the
// column headers and cells, the target list (its selection kept), the
// labels and totals composed of parts, the treemap's labels.
void TranslateMainWindow(TfrmPlenovaMain& window, const std::function<void()>& switchLanguage);

}  // namespace plenova
