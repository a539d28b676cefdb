#include "core/health/InterpreterScript.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace lumetry::InterpreterScript {
namespace {

// How one kind of interpreter reads its command line up to the script.
struct ScriptOptions {
    std::string_view valued;      // short options whose value follows, in the word or the next
    std::string_view inlineCode;  // short options after which no script comes
    char module = 0;              // the short option that runs a module instead
    std::array<std::string_view, 5> longValued{};
    std::array<std::string_view, 2> longInlineCode{};
    bool plusOptions = false;  // "+o name" as well as "-o name"
    // A shell's: code in the first word no option takes, else the script
    // read from standard input, whatever order they come in.
    char code = 0;
    char input = 0;
};

const ScriptOptions pythonOptions{
    .valued = "WX", .inlineCode = "c", .module = 'm', .longValued = {"--check-hash-based-pycs"}};
const ScriptOptions shellOptions{
    .valued = "oO", .longValued = {"--rcfile", "--init-file"}, .plusOptions = true, .code = 'c', .input = 's'};
const ScriptOptions perlOptions{.valued = "I", .inlineCode = "eE"};
const ScriptOptions rubyOptions{.valued = "CEIr", .inlineCode = "e"};
const ScriptOptions nodeOptions{
    .valued = "rC",
    .inlineCode = "ep",
    .longValued = {"--require", "--import", "--loader", "--experimental-loader", "--conditions"},
    .longInlineCode = {"--eval", "--print"}};
// Runners whose options we don't know: the first word that is no option.
const ScriptOptions plainOptions{};

// "python", "python3", "python3.12": the family's name with a version.
bool ofFamily(std::string_view name, std::string_view family)
{
    return name.starts_with(family) && name.find_first_not_of("0123456789.", family.size()) == std::string_view::npos;
}

const ScriptOptions* scriptOptions(std::string_view name)
{
    const auto any = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (ofFamily(name, "python")) return &pythonOptions;
    if (ofFamily(name, "perl")) return &perlOptions;
    if (ofFamily(name, "ruby")) return &rubyOptions;
    if (any({"sh", "bash", "dash", "zsh"})) return &shellOptions;
    if (any({"node", "nodejs"})) return &nodeOptions;
    if (any({"bun", "deno", "env"})) return &plainOptions;
    return nullptr;
}

template <std::size_t n>
bool listed(const std::array<std::string_view, n>& names, std::string_view word)
{
    return std::find(names.begin(), names.end(), word) != names.end();
}

// What the command line runs: a script, a module or a shell's code, in the
// argument `at`; none for code in an option's value or standard input.
struct Found {
    Run run;
    bool code = false;
};
std::optional<Found> scan(const ScriptOptions& options, const std::vector<std::string>& arguments)
{
    bool code = false, input = false;
    const auto first = [&](std::size_t at) -> std::optional<Found> {
        if (arguments[at].empty() || (input && !code)) return std::nullopt;
        return Found{.run = {.target = arguments[at], .at = at}, .code = code};
    };
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        if (word == "--") return i + 1 < arguments.size() ? first(i + 1) : std::nullopt;
        if (word == "-") return std::nullopt;  // read from standard input
        if (word.starts_with("--")) {
            const std::string_view name = word.substr(0, word.find('='));
            if (listed(options.longInlineCode, name)) return std::nullopt;
            if (name.size() == word.size() && listed(options.longValued, name)) ++i;
            continue;
        }
        if (!word.starts_with('-') && !(options.plusOptions && word.starts_with('+') && word.size() > 1))
            return first(i);
        // Letters may run together ("-uW ignore"); one that takes a value
        // takes the rest of the word, or else the next word.
        for (std::size_t at = 1; at < word.size(); ++at) {
            const char letter = word[at];
            if (options.inlineCode.find(letter) != std::string_view::npos) return std::nullopt;
            code = code || (options.code != 0 && letter == options.code);
            input = input || (options.input != 0 && letter == options.input);
            const bool module = options.module != 0 && letter == options.module;
            if (!module && options.valued.find(letter) == std::string_view::npos) continue;
            std::string_view value = word.substr(at + 1);
            if (value.empty() && ++i < arguments.size()) value = arguments[i];
            if (module)
                return value.empty() ? std::nullopt
                                     : std::optional<Found>(Found{.run = {.target = value, .module = true, .at = i}});
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Run> of(std::string_view processName, const std::vector<std::string>& arguments)
{
    const ScriptOptions* options = scriptOptions(processName);
    const auto found = options ? scan(*options, arguments) : std::nullopt;
    if (!found || found->code) return std::nullopt;
    return found->run;
}

std::optional<std::size_t> shellCode(std::string_view processName, const std::vector<std::string>& arguments)
{
    const ScriptOptions* options = scriptOptions(processName);
    const auto found = options ? scan(*options, arguments) : std::nullopt;
    if (!found || !found->code) return std::nullopt;
    return found->run.at;
}

}  // namespace lumetry::InterpreterScript
