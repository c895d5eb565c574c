// The filter panel above the pages ("Filter Scan Results"): the include and
// exclude filters with their histories, file names or entire paths, Clear
// and Apply Filter. Apply hands the panel's filters to the document, which
// filters the stores again off the GUI thread; a hidden panel applies none.
#pragma once

#include <QWidget>

#include "app/filter_settings.h"
#include "app/window_state.h"
#include "gui/result_document.h"
#include "gui/window_actions.h"
#include "views/folder_tree.h"

class QRadioButton;
class QPushButton;

namespace plenova {

class THistoryCombo;

class TFilterPanel : public QWidget {
    Q_OBJECT
  public:
    TFilterPanel(TResultDocument& document, const TWindowActions& actions, QWidget* parent);

    // The filters a scan or Apply uses: the panel's texts while it is shown,
    // none while it is hidden.
    TFilterSettings Filters() const;
    bool MatchPath() const;
    // The tree's load options besides the filter (the group size).
    void SetLoadOptions(const TTreeLoadOptions& load) { FLoad = load; }

    void SetHistories(std::vector<std::string> include, std::vector<std::string> exclude);
    void ApplyState(const TWindowState& state);
    void SaveState(TWindowState& state) const;
    std::vector<std::string> IncludeHistory() const;
    std::vector<std::string> ExcludeHistory() const;

  signals:
    void HistoryChanged();

  private:
    void Build();
    void Connect();
    void Apply();

    TResultDocument& FDocument;
    const TWindowActions& FActions;
    THistoryCombo *FInclude = nullptr, *FExclude = nullptr;
    QRadioButton *FMatchName = nullptr, *FMatchPath = nullptr;
    QPushButton *FClear = nullptr, *FApply = nullptr;
    TTreeLoadOptions FLoad;
};

}  // namespace plenova
