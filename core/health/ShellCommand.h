#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetry::ShellCommand {

// The command a shell runs when `text` is given to it with -c, for a text of
// one of two forms only: one simple command of plain words, "exec" before it
// or not ("[exec] PROGRAM ARGS..."), or that after "cd DIR &&". Quotes and
// backslashes are undone as the shell undoes them. Anything else is none: a
// second command, a pipe or redirection, a variable, a pattern, a comment, a
// command the shell runs itself, an option to exec or cd. Nothing is run.
struct Run {
    std::string folder;              // DIR of "cd DIR &&", as written; empty without one
    std::vector<std::string> words;  // the program and its arguments
};
std::optional<Run> of(std::string_view text);

}  // namespace lumetry::ShellCommand
