/*
 * Checks how argument words turn into options, positionals and typed values, how filter text is
 * normalised, and which paths are tried for the window library. The tests build TCommandLine from
 * literal lists, so no process arguments are involved and the tests share no state. The same
 * parsed object is then asked for text, flags or integers. Fallbacks differ from option to option,
 * so the expected values are part of the contract.
 */
#include "app/command_line.h"
#include "app/ui_module.h"

#include <gtest/gtest.h>

namespace plenova {
namespace {

TEST(CommandLine, OptionsAndPositionals) {
    // A leading slash marks an option only when a known name follows: /export=b.csv is taken as
    // one, while /srv/x=1 stays a path.
    const TCommandLine cl({"/data", "--EXPORT=a.csv", "/export=b.csv", "--export=c.csv", "/srv/x=1",
                           "--debug", "/treemapimagewidth=800", "plain"});
    EXPECT_EQ(cl.GetCommandLineOption("export"), "a.csv");  // first match, any case
    EXPECT_EQ(cl.Text("debug"), "1");                       // no value: "1"
    EXPECT_EQ(cl.Integer("treemapimagewidth"), 800);        // the /name form of a known name
    EXPECT_EQ(cl.Positional(), (std::vector<std::string>{"/data", "/srv/x=1", "plain"}));
    // Positions count from 1, so 2 is the second positional; a position past the end gives empty
    // text.
    EXPECT_EQ(cl.GetPositionalArgument(2), "/srv/x=1");
    EXPECT_EQ(cl.GetPositionalArgument(9), "");
    EXPECT_TRUE(cl.UnknownOptions().empty());
    EXPECT_EQ(TCommandLine({"--nosuch=1"}).UnknownOptions().size(), 1u);
    EXPECT_EQ(TCommandLine({"--export=a.csv", "--debug"}).JoinOptionArguments(),
              " \"--export=a.csv\" \"--debug\"");
}

TEST(CommandLine, ValueRules) {
    struct Case {
        std::vector<std::string> args;
        const char* name;
        bool flag;
    };
    // A flag's reading depends on its name: "yes" leaves treemapimagegray off but turns
    // exportpercentofparent on, and exportfolders is on even for "no".
    const Case flags[] = {
        {{"--treemapimagegray"}, "treemapimagegray", true},
        {{"--treemapimagegray=yes"}, "treemapimagegray", false},
        {{"--exportpercentofparent=yes"}, "exportpercentofparent", true},
        {{}, "exportpercentofparent", false},
        {{"--exportfolders=0"}, "exportfolders", false},
        {{"--exportfolders=no"}, "exportfolders", true},
        {{}, "filterfullpath", true},
        {{"--filterfullpath=0"}, "filterfullpath", false},
    };
    for (const auto& c : flags)
        EXPECT_EQ(TCommandLine(c.args).Flag(c.name), c.flag) << c.name;
    // Unreadable numbers fall back per option, and that fallback need not be the value for an
    // absent option: exportdrivecapacity gives 0 for "x" but 1 when not given.
    EXPECT_EQ(TCommandLine({"--exportmftrecno=yes"}).Integer("exportmftrecno"), 0);
    EXPECT_EQ(TCommandLine({"--sortbyfiletypes=x"}).Integer("sortbyfiletypes"), 1);
    EXPECT_EQ(TCommandLine({"--treemapimageheight=tall"}).Integer("treemapimageheight"), 1080);
    EXPECT_EQ(TCommandLine({"--exportdrivecapacity=x"}).Integer("exportdrivecapacity"), 0);
    EXPECT_EQ(TCommandLine().Integer("exportdrivecapacity"), 1);
    // An empty value counts as absent.
    EXPECT_FALSE(TCommandLine({"--export="}).Given("export"));
    // The first match decides even when it is empty; the later "b" is not tried and the caller's
    // default is returned.
    EXPECT_EQ(TCommandLine({"--export=", "--export=b"}).GetCommandLineOption("export", "none"),
              "none");
}

TEST(CommandLine, FilterTextConversions) {
    // Single quotes become double ones, a doubled quote inside them becomes one apostrophe, and
    // spaces around the bars go.
    EXPECT_EQ(CompactFilterBars(ConvertFilterQuotes("'a b.txt' | 'it''s' |x| y")),
              "\"a b.txt\"|\"it's\"|x|y");
    EXPECT_EQ(ParseInteger("-12"), -12);
    EXPECT_EQ(ParseInteger("+7"), 7);
    EXPECT_FALSE(ParseInteger("7x"));
    EXPECT_FALSE(ParseInteger(""));
    EXPECT_NE(UsageText().find("--treemapimagewidth=VALUE"), std::string::npos);
}

// The window library is looked for beside the program and where it
// installs, never in the current folder.
TEST(UiModule, LookedForOnlyBesideTheProgram) {
    const auto candidates = UiModuleCandidates("/opt/x/bin/plenova");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], "/opt/x/bin/plenova-ui.so");
    // The install folder may vary, so only the start and the tail of the second path are fixed.
    EXPECT_EQ(candidates[1].rfind("/opt/x/", 0), 0u) << candidates[1];
    EXPECT_NE(candidates[1].find("/plenova/plenova-ui.so"), std::string::npos) << candidates[1];
    EXPECT_TRUE(UiModuleCandidates("").empty());
    EXPECT_TRUE(UiModuleCandidates("plenova").empty());
}

}  // namespace
}  // namespace plenova
