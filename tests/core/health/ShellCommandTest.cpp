/*
 * Checks how the text after a shell's -c is split into a folder and the words of one command. The
 * loop at the end flattens each result into a single string, so folder, word count and word text
 * are compared at once. A text that could run anything besides that one command, or whose words
 * depend on expansion, must give an empty optional rather than a guess.
 */
#include "core/health/ShellCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace lumetry {
namespace {

// What a shell runs for each -c text: "DIR: WORD|WORD|..." ("" for no cd),
// or "-" for a text of any other form.
TEST(ShellCommand, OnlyOnePlainCommandAfterExecOrCdIsRead)
{
    struct Case {
        std::string text;
        std::string runs;
    };
    // The texts are C++ literals, so a doubled backslash here is a single one to the shell. Inside
    // double quotes a backslash goes away only before a quote, a backslash, a dollar or a
    // backtick, which is why \x keeps its own. Empty quoted words still count: run '' "" a=b gives
    // run, two empty words and a=b, hence the three bars in a row. A setting such as a=b is a
    // plain word after the command but turns the text down in front of it.
    const Case cases[] = {
        {"python3 /opt/app/app.py", ": python3|/opt/app/app.py"},
        {"  exec\t/opt/game/game.bin --full  ", ": /opt/game/game.bin|--full"},
        {"cd /opt/game && exec ./game.bin", "/opt/game: ./game.bin"},
        {"cd game&&./game.bin -x", "game: ./game.bin|-x"},
        {"env LANG=C python3 app.py", ": env|LANG=C|python3|app.py"},
        // Quotes and backslashes as the shell undoes them, inside a word too.
        {"python3 '/opt/my app/app.py'", ": python3|/opt/my app/app.py"},
        {"python3 \"/opt/my app\"/app.py", ": python3|/opt/my app/app.py"},
        {"python3 /opt/my\\ app/app.py", ": python3|/opt/my app/app.py"},
        {"cd '/opt/my game' && exec \"./game.bin\"", "/opt/my game: ./game.bin"},
        {"run \"a \\\"b\\\" \\\\ \\$ \\` \\x\"", ": run|a \"b\" \\ $ ` \\x"},
        {"run 'a \"$b\" `c` \\d'", ": run|a \"$b\" `c` \\d"},
        {"run '' \"\" a=b --c=d ]", ": run|||a=b|--c=d|]"},
        // More than one command, or one run apart.
        {"python3 app.py; true", "-"},
        {"python3 app.py\ntrue", "-"},
        {"python3 app.py & wait", "-"},
        {"python3 app.py&", "-"},
        {"python3 app.py || true", "-"},
        {"python3 app.py | cat", "-"},
        {"true && python3 app.py", "-"},
        {"cd /opt/game && ./game.bin && true", "-"},
        {"cd /opt/game; ./game.bin", "-"},
        {"cd /opt/game && cd bin && ./game.bin", "-"},
        {"(python3 app.py)", "-"},
        {"{ python3 app.py; }", "-"},
        {"if true; then python3 app.py; fi", "-"},
        // Expanded, redirected or read as more than a word.
        {"python3 $HOME/app.py", "-"},
        {"python3 \"$0\"", "-"},
        {"python3 ${APP}", "-"},
        {"python3 `which app`", "-"},
        {"python3 \"`which app`\"", "-"},
        {"python3 ~/app.py", "-"},
        {"python3 /opt/*/app.py", "-"},
        {"python3 /opt/app?.py", "-"},
        {"python3 /opt/[a]pp.py", "-"},
        {"python3 app.py > log", "-"},
        {"python3 app.py <in", "-"},
        {"python3 app.py # a note", "-"},
        {"python3 app.py !", "-"},
        {"python3 /opt/app/\\\napp.py", "-"},
        {"python3 'app.py", "-"},
        {"python3 \"app.py", "-"},
        {"python3 app.py\\", "-"},
        // A setting, an option or a command the shell runs itself.
        {"LANG=C python3 app.py", "-"},
        {"exec -a game ./game.bin", "-"},
        {"exec", "-"},
        {"exec exec ./game.bin", "-"},
        {"cd - && ./game.bin", "-"},
        {"cd -P /opt/game && ./game.bin", "-"},
        {"cd '' && ./game.bin", "-"},
        {"cd /opt/game &&", "-"},
        {"cd /opt/game && exec", "-"},
        {"cd /opt/game", "-"},
        {"eval python3 app.py", "-"},
        {". /opt/app/env.sh", "-"},
        {"source /opt/app/env.sh", "-"},
        {"command python3 app.py", "-"},
        {"echo ready", "-"},
        {"\"\" app.py", "-"},
        {"", "-"},
        {"   ", "-"},
    };
    for (const Case& c : cases) {
        const auto run = ShellCommand::of(c.text);
        // No real result can look like this, since a parsed command has at least the colon after
        // its folder.
        std::string runs = "-";
        if (run) {
            runs = run->folder + ":";
            // Words are joined without escaping, so a new case whose word holds a bar would look
            // the same as two words.
            for (std::size_t i = 0; i < run->words.size(); ++i) runs += (i == 0 ? " " : "|") + run->words[i];
        }
        EXPECT_EQ(runs, c.runs) << c.text;
    }
}

}  // namespace
}  // namespace lumetry
