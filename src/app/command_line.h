// The command line: options written --name=value or --name (and /name=value
// or /name for the known names), positional targets, and the typed reading
// rules of every option.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plenova {

// How an option's value is read.
enum class TOptionKind {
    Text,     // as given
    Integer,  // a number; text that is not one gives the fallback
    Exact1,   // on only for the value "1"
    NotZero,  // on unless the value is "0"
};

struct TOptionDefinition {
    std::string_view name;
    TOptionKind kind;
    std::string_view defaultValue;  // used when absent or empty
    int fallback;                   // integer options: the value for text that is no number
    std::string_view group;         // heading in --help
    std::string_view help;
};

// Every option, in the order they are read at start-up.
const std::vector<TOptionDefinition>& OptionTable();
const TOptionDefinition* FindOption(std::string_view name);  // ignoring case

class TCommandLine {
  public:
    TCommandLine() = default;
    // arguments without the program name.
    explicit TCommandLine(std::vector<std::string> arguments);

    // The value of the first option named name (ignoring case), or
    // defaultValue when it is absent or its value is empty.
    std::string GetCommandLineOption(std::string_view name,
                                     std::string_view defaultValue = {}) const;
    bool Given(std::string_view name) const;
    // The typed readings of the option table.
    int Integer(std::string_view name) const;
    bool Flag(std::string_view name) const;  // Exact1 and NotZero options
    std::string Text(std::string_view name) const { return GetCommandLineOption(name); }

    // The n-th positional argument, from 1; empty when there is none.
    std::string GetPositionalArgument(size_t n) const;
    const std::vector<std::string>& Positional() const { return FPositional; }
    // Every option argument as given, each as blank + quoted text.
    std::string JoinOptionArguments() const;
    // The option arguments as given, in order (the positional ones left out).
    std::vector<std::string> OptionArguments() const;
    const std::vector<std::string>& Arguments() const { return FArguments; }

    // "--name" options that no table entry knows (a usage error).
    const std::vector<std::string>& UnknownOptions() const { return FUnknown; }
    // The first argument, compared by the maintenance calls.
    std::string First() const { return FArguments.empty() ? std::string() : FArguments.front(); }

  private:
    struct TOption {
        std::string name, value, original;
    };
    std::vector<std::string> FArguments;
    std::vector<TOption> FOptions;
    std::vector<std::string> FPositional;
    std::vector<std::string> FUnknown;
};

// Two apostrophes in a row become one, a single one becomes a double quote.
std::string ConvertFilterQuotes(std::string_view text);
// " | ", then " |", then "| " become "|".
std::string CompactFilterBars(std::string text);
// A whole number with an optional sign; nullopt for anything else.
std::optional<int> ParseInteger(std::string_view text);

// Usage text: the jobs, then every option with its default.
std::string UsageText();

}  // namespace plenova
