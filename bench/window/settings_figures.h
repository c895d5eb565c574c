// The look and the languages at work: a catalogue of 2,000 texts loaded,
// the open window put into German and back (TranslateMainWindow), the
// theme switched between light and dark, and the longest GUI stall while
// an update check runs against a local server.
#pragma once

#include <string>

namespace plenova {
class TConfiguration;
class TfrmPlenovaMain;
namespace bench {

// program: a path whose folder holds the built catalogues (locale/de);
// updateServer: the scripted update server of the tests.
void MeasureSettings(TfrmPlenovaMain& window, TConfiguration& config, const std::string& program,
                     const std::string& updateServer);

}  // namespace bench
}  // namespace plenova
