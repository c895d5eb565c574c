/*
 * Answers start-up questions from strings and environment variables alone, with no toolkit call.
 * One function tells a job from a window run, one looks for signs of a display, and one strips the
 * toolkit's arguments. They share only the two option tables and keep no other state.
 */
#include "app/run_mode.h"

#include <strings.h>

#include <cstdlib>
#include <set>

namespace plenova {

namespace {

const std::set<std::string>& ToolkitOptionsWithValue() {
    static const std::set<std::string> options = {"-platform",        "-platformpluginpath",
                                                  "-platformtheme",   "-plugin",
                                                  "-qwindowgeometry", "-qwindowtitle",
                                                  "-qwindowicon",     "-style",
                                                  "-stylesheet",      "-display",
                                                  "-geometry",        "-session"};
    return options;
}

const std::set<std::string>& ToolkitFlags() {
    static const std::set<std::string> flags = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                                "-sync"};
    return flags;
}

// A variable that is set but empty counts as not set.
bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

// An unknown option also makes the run a job, so a mistyped option does not open the window.
bool IsCommandLineJob(const TCommandLine& cl) {
    const std::string first = cl.First();
    return !cl.Text("export").empty() || !cl.Text("exportfiletypes").empty() ||
           !cl.Text("dumpmftfile").empty() || !cl.Text("treemapimagefile").empty() ||
           !cl.Text("compare").empty() || cl.Given("summary") || cl.Flag("help") ||
           cl.Flag("version") || !cl.UnknownOptions().empty() ||
           ::strcasecmp(first.c_str(), "-uninstall") == 0 || first == "-filemanagermenus" ||
           ::strcasecmp(first.c_str(), "-setlanguage") == 0;
}

bool WindowPlatformAvailable(const std::vector<std::string>& arguments) {
    if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) return true;
    // The name after the option is not looked at here.
    for (const std::string& a : arguments)
        if (a == "-platform") return true;
    return false;
}

std::vector<std::string> WithoutToolkitArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> ours;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (ToolkitOptionsWithValue().count(arguments[i])) {
            // From "-style", "fusion", "/data" only "/data" is left. When the option comes last,
            // the index simply passes the end and the loop stops.
            ++i;  // and its value
            continue;
        }
        if (!ToolkitFlags().count(arguments[i])) ours.push_back(arguments[i]);
    }
    return ours;
}

}  // namespace plenova
