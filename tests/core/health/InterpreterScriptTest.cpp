#include "core/health/InterpreterScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumetry {
namespace {

// What each command line runs: "script:PATH" or "module:NAME" with the index
// of the argument that holds it (after "@"), or "-" for none.
TEST(InterpreterScript, TheScriptIsTheFirstWordNoOptionTakes)
{
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string runs;
    };
    const Case cases[] = {
        {"python3", {"python3", "/opt/pad/pad"}, "script:/opt/pad/pad@1"},
        {"python3.11", {"/usr/bin/python3", "-u", "-B", "/opt/pad/pad", "-W", "x"}, "script:/opt/pad/pad@3"},
        // An option's value is no script, whether apart, joined or in one
        // word as a "#!/usr/bin/python3 -W ignore" line passes it.
        {"python3", {"python3", "-W", "ignore", "/opt/pad/pad"}, "script:/opt/pad/pad@3"},
        {"python3", {"python3", "-X", "dev", "/opt/pad/pad"}, "script:/opt/pad/pad@3"},
        {"python3", {"python3", "-Wignore", "/opt/pad/pad"}, "script:/opt/pad/pad@2"},
        {"python3", {"/usr/bin/python3", "-W ignore", "/opt/pad/pad"}, "script:/opt/pad/pad@2"},
        {"python3", {"python3", "-uX", "dev", "/opt/pad/pad"}, "script:/opt/pad/pad@3"},
        {"python3", {"python3", "--check-hash-based-pycs", "never", "pad.py"}, "script:pad.py@3"},
        {"python3", {"python3", "--", "-pad"}, "script:-pad@2"},
        // Code on the command line, or read from standard input: no script,
        // whatever follows.
        {"python3", {"python3", "-c", "import pad", "/opt/pad/pad"}, "-"},
        {"python3", {"python3", "-Ic", "import pad", "/opt/pad/pad"}, "-"},
        {"python3", {"python3", "-", "/opt/pad/pad"}, "-"},
        {"python3", {"python3", "-m", "pip", "/opt/pad/pad"}, "module:pip@2"},
        {"python3", {"python3", "-mpip"}, "module:pip@1"},
        {"python3", {"python3", "-W"}, "-"},
        {"python3", {"python3"}, "-"},
        {"python3", {}, "-"},
        {"sh", {"sh", "-e", "/opt/pad/pad"}, "script:/opt/pad/pad@2"},
        {"bash", {"bash", "-o", "pipefail", "+O", "extglob", "/opt/pad/pad"}, "script:/opt/pad/pad@5"},
        {"bash", {"bash", "--norc", "--rcfile", "rc", "/opt/pad/pad"}, "script:/opt/pad/pad@4"},
        {"dash", {"sh", "-c", "pad", "/opt/pad/pad"}, "-"},
        {"bash", {"bash", "-ec", "pad"}, "-"},
        {"bash", {"bash", "-s", "/opt/pad/pad"}, "-"},
        {"perl", {"perl", "-w", "-I", "lib", "/opt/pad/pad"}, "script:/opt/pad/pad@4"},
        {"perl5.36", {"perl", "-e", "1", "/opt/pad/pad"}, "-"},
        {"ruby", {"ruby", "-r", "json", "/opt/pad/pad"}, "script:/opt/pad/pad@3"},
        {"node", {"node", "--max-old-space-size=4096", "--require", "x", "/opt/pad/pad"}, "script:/opt/pad/pad@4"},
        {"node", {"node", "--eval", "1", "/opt/pad/pad"}, "-"},
        {"env", {"env", "/opt/pad/pad"}, "script:/opt/pad/pad@1"},
        // No interpreter: its arguments are no script.
        {"vim", {"vim", "/opt/pad/pad"}, "-"},
        {"pythonista", {"pythonista", "/opt/pad/pad"}, "-"},
    };
    for (const Case& c : cases) {
        const auto run = InterpreterScript::of(c.name, c.arguments);
        const std::string runs =
            !run ? "-"
                 : (run->module ? "module:" : "script:") + std::string(run->target) + "@" + std::to_string(run->at);
        std::string line = c.name + ":";
        for (const std::string& word : c.arguments) line += " " + word;
        EXPECT_EQ(runs, c.runs) << line;
    }
}

// Where a shell given -c finds its code: the first word that is neither an
// option nor an option's value, wherever -c stands among the options; the
// words after it are the shell's $0, $1, ... The index, or "-" for none.
TEST(InterpreterScript, AShellsCodeIsTheFirstWordNoOptionTakes)
{
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string code;
    };
    const Case cases[] = {
        {"sh", {"sh", "-c", "exec pad"}, "2"},
        {"bash", {"/bin/bash", "-lc", "exec pad"}, "2"},
        {"bash", {"bash", "-l", "-c", "exec pad", "pad", "a"}, "3"},
        {"dash", {"sh", "-c", "-e", "exec pad"}, "3"},
        {"bash", {"bash", "--norc", "-o", "pipefail", "-c", "exec pad"}, "5"},
        {"bash", {"bash", "-c", "--", "-pad"}, "3"},
        {"sh", {"sh", "-s", "-c", "exec pad"}, "3"},
        {"sh", {"sh", "-c"}, "-"},
        {"sh", {"sh", "-c", ""}, "-"},
        {"sh", {"sh", "-o", "-c"}, "-"},
        // A script, standard input, or no shell.
        {"sh", {"sh", "-e", "/opt/pad/pad", "-c"}, "-"},
        {"sh", {"sh", "-s", "exec pad"}, "-"},
        {"python3", {"python3", "-c", "import pad"}, "-"},
        {"vim", {"vim", "-c", "q"}, "-"},
    };
    for (const Case& c : cases) {
        const auto at = InterpreterScript::shellCode(c.name, c.arguments);
        std::string line = c.name + ":";
        for (const std::string& word : c.arguments) line += " " + word;
        EXPECT_EQ(at ? std::to_string(*at) : "-", c.code) << line;
    }
}

}  // namespace
}  // namespace lumetry
