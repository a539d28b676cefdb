#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetry::InterpreterScript {

// What an interpreter process was started to run.
struct Run {
    std::string_view target;  // the script's path as given, or the module's name
    bool module = false;      // "python3 -m NAME": a module, no file of its own
    std::size_t at = 0;       // the argument that holds it; those after it are the script's own
};

// For a process of a script interpreter (python3, python3.12, sh, bash,
// perl, ruby, node and the like, by process name) and its arguments, the
// script it runs: the first argument that is neither one of the
// interpreter's options nor such an option's value ("-W ignore", "-X dev",
// "sh -o errexit"). For "-m NAME" the module. None for code given on the
// command line ("-c", "-e"), a script read from standard input, or a
// process that is no interpreter.
std::optional<Run> of(std::string_view processName, const std::vector<std::string>& arguments);

// For a shell given code with -c, read as above, the argument that holds the
// code: the first word no option takes, wherever -c stands among the
// options; the words after it are the code's $0, $1, ... None for any other
// command line.
std::optional<std::size_t> shellCode(std::string_view processName, const std::vector<std::string>& arguments);

}  // namespace lumetry::InterpreterScript
