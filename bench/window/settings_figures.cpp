/*
 * Prints a Markdown table of what settings cost the user: loading a catalogue, switching language,
 * switching theme and checking for updates. The first three are timed directly as medians of
 * repeated runs, while the update check is judged by the longest stall, because its answer arrives
 * through the event loop. Language comes before theme, with a wait for the treemap between them,
 * so that the redraw left by the one does not slow the other. The configuration passed in has its
 * UpdateServer overwritten with a local address, which stays there afterwards.
 */
#include "window/settings_figures.h"

#include <QAbstractItemView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/configuration.h"
#include "app/message_catalogue.h"
#include "gui/catalogue_translator.h"
#include "gui/folder_tree_panel.h"
#include "gui/folder_tree_view.h"
#include "gui/language_command.h"
#include "gui/main_window.h"
#include "gui/result_document.h"
#include "gui/theme.h"
#include "gui/update_panel.h"
#include "window/bench_support.h"

namespace plenova::bench {

namespace {

// Needs at least one run. An odd number gives a true middle: 21 runs yield times[10], with ten
// values on either side.
template <class Step>
double MedianMs(int runs, Step step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = TClock::now();
        step();
        times.push_back(MsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A catalogue of count texts of about the interface's length, by msgfmt.
std::string MakeCatalogue(const std::string& folder, int count) {
    // Returns the path of the compiled file, or an empty string when msgfmt fails or is not
    // installed; the caller then leaves out the row.
    const std::string po = folder + "/bench.po", mo = folder + "/bench.mo";
    std::ofstream out(po);
    // The entry with the empty msgid is the gettext header; its charset tells msgfmt how to read
    // the umlaut in the texts below.
    out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (int i = 0; i < count; ++i)
        out << "msgid \"Show the text number " << i
            << " of the interface\"\nmsgstr \"Zeige den Text Nummer " << i
            << " der Oberfläche\"\n\n";
    // Flushes the text to disk before msgfmt, another process, reads it.
    out.close();
    const std::string command = "msgfmt -o '" + mo + "' '" + po + "'";
    return std::system(command.c_str()) == 0 ? mo : std::string();
}

// repaint() draws at once, where update() would only queue it, so the painting falls inside the
// measured time. The viewport is a widget of its own and is asked separately.
void Repaint(TfrmPlenovaMain& window) {
    window.repaint();
    window.TreePanel().View().viewport()->repaint();
    QApplication::processEvents();
}

// Returns the stall of a later check in ms, or -1 when the server does not start. The rows for the
// first check and for the announced update are printed here.
double UpdateCheckStall(TfrmPlenovaMain& window, TConfiguration& config,
                        const std::string& updateServer, TStallMonitor& stalls) {
    const std::string log = std::filesystem::temp_directory_path() / "plenova-bench-update.log";
    FILE* server = ::popen(("exec python3 '" + updateServer + "' '" + log + "'").c_str(), "r");
    char port[32] = {};
    // The server's first output line is its port, so this read also waits until the server has got
    // that far.
    if (!server || !std::fgets(port, sizeof port, server)) return -1;
    const std::string base = "http://127.0.0.1:" + std::string(port, std::strcspn(port, "\n"));
    bool ended = false;
    const auto connection =
        QObject::connect(&window.Update(), &TUpdatePanel::CheckEnded, [&] { ended = true; });
    // The path in the address picks the server's answer, so the setting is written anew for each
    // check. The flag is cleared before the check starts, or the wait would end on the previous
    // one.
    auto check = [&](const char* answer) {
        config.Ini().Write(kMainSection, "UpdateServer", base + answer);
        ended = false;
        stalls.Reset();
        window.Update().CheckForUpdates(true, false);
        RunUntil([&] { return ended; });
        return stalls.LongestMs();
    };
    // Nothing newer: the network alone; the first check sets it up.
    std::vector<double> each;
    for (int i = 0; i < 5; ++i)
        each.push_back(check("/equal/"));
    const double announced = check("/newer/");
    // The slot refers to a local flag, so it must be gone before this function returns.
    QObject::disconnect(connection);
    ::system("pkill -f plenova-bench-update.log >/dev/null 2>&1");
    ::pclose(server);
    std::printf(
        "| the first update check's longest GUI stall (the network set up) | %.1f ms | ≤ 5 ms |\n",
        each.front());
    std::printf(
        "| an update announced: the panel appears (the window laid out again) | %.1f ms | — |\n",
        announced);
    // The first check stays in place and only the four later ones are sorted. With 9, 3, 1, 4, 2
    // this gives 9, 1, 2, 3, 4, and each[2] is 2, the lower of the two middle values.
    std::sort(each.begin() + 1, each.end());
    return each[2];
}

}  // namespace

void MeasureSettings(TfrmPlenovaMain& window, TConfiguration& config, const std::string& program,
                     const std::string& updateServer) {
    std::printf("\nSettings, languages and look\n| measure | value | target |\n|---|---|---|\n");
    const std::string folder = std::filesystem::temp_directory_path();
    if (const std::string mo = MakeCatalogue(folder, 2000); !mo.empty()) {
        const double load = MedianMs(21, [&] {
            std::string failure;
            auto catalogue = TMessageCatalogue::Load(mo, failure);
            TCatalogueTranslator translator(std::move(*catalogue));
            translator.EnglishOf(QStringLiteral("x"));  // its reverse index made
        });
        std::printf(
            "| a catalogue of 2,000 texts loaded (with its reverse index) | %.2f ms | ≤ 20 ms |\n",
            load);
    }
    TLanguageCommand command(window, program);
    std::vector<double> toGerman, toEnglish;
    // German comes first in each round, so every call is a real change if the window starts in
    // English, and the window ends in English.
    for (int i = 0; i < 7; ++i) {
        auto start = TClock::now();
        command.Choose("de");
        toGerman.push_back(MsSince(start));
        start = TClock::now();
        command.Choose("en");
        toEnglish.push_back(MsSince(start));
    }
    std::sort(toGerman.begin(), toGerman.end());
    std::sort(toEnglish.begin(), toEnglish.end());
    std::printf(
        "| TranslateMainWindow English → German (median of 7, settings saved) | %.1f ms | ≤ 30 ms "
        "|\n",
        toGerman[3]);
    std::printf("| TranslateMainWindow German → English | %.1f ms | ≤ 30 ms |\n", toEnglish[3]);
    // The treemap's labels are drawn again on the worker meanwhile.
    RunUntil([&] { return window.Document().Mode() != TWindowMode::Drawing; });
    const double theme = MedianMs(7, [&] {
        ApplyPlenovaTheme(true, false);
        Repaint(window);
        ApplyPlenovaTheme(false, false);
        Repaint(window);
    });
    std::printf(
        "| theme switch light → dark → light, repainted (half the pair) | %.1f ms | ≤ 100 ms |\n",
        theme / 2);
    TStallMonitor stalls;
    const double stall = UpdateCheckStall(window, config, updateServer, stalls);
    std::printf(
        "| longest GUI stall during a later update check (median of 4) | %.1f ms | ≤ 5 ms |\n",
        stall);
}

}  // namespace plenova::bench
