// The command-line parser: arguments separated by NUL bytes.
#include <string>
#include <vector>

#include "app/command_line.h"

using namespace plenova;

// A zero byte ends an argument, and the last piece is added even when empty: "a", 0, "b", 0 gives
// "a", "b" and "", and an empty input still gives one argument.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    const TCommandLine cl(args);
    // Runs through the whole option table, calling the typed getters just for the kinds they
    // belong to.
    for (const TOptionDefinition& definition : OptionTable()) {
        cl.GetCommandLineOption(definition.name);
        if (definition.kind == TOptionKind::Integer) cl.Integer(definition.name);
        if (definition.kind == TOptionKind::Exact1 || definition.kind == TOptionKind::NotZero)
            cl.Flag(definition.name);
    }
    cl.JoinOptionArguments();
    cl.GetPositionalArgument(1);
    CompactFilterBars(ConvertFilterQuotes(cl.Text("filter")));
    return 0;
}
